#pragma once

// The named entry points of 2DxP (its shape is in trie/ConfigTable.hpp): the root, the single
// value or row insertion, the build of a tree from arrays, its buffer, and the generator.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "trie/ConfigTable.hpp"

std::unique_ptr<TLEoption3_2D> CreateParent_TLE2D_option3();
void insertintoTLETrie_2D_option3(TLEoption3_2D* root, std::uint32_t key, std::uint32_t index, int mask,
                                  std::uint64_t& bytes);
std::unique_ptr<TLEoption3_2D> execCreateAndInsert_2D_2x10(const FPHArray& array1, const FPHArray& array2,
                                                           std::uint64_t& bytes,
                                                           std::unique_ptr<SpecialCounts>& counts, bool default_mode);
std::vector<char> execSerialize_2D_2x10(TLEoption3_2D* root, std::uint64_t& bytes,
                                        std::unique_ptr<SpecialCounts>& counts, bool default_mode);
std::vector<char> generate_2DxP(const FPHArray& array1, const FPHArray& array2, bool default_mode);

namespace keldrix::core::schema::trie2d {
using Generator2DxP = api::ShapeGenerator<Trie2DxP>;
}
