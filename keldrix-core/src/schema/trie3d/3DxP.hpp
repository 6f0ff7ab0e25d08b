#pragma once

// The named entry points of 3DxP (its shape is in trie/ConfigTable.hpp): the root, the single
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

void insertintoTrie_3D_3x10(TLE_3D_3x10* root, std::uint32_t key, std::uint32_t index, int mask,
                            std::uint64_t& bytes);
std::unique_ptr<TLE_3D_3x10> execCreateAndInsert_3D_3x10(const FPHArray& array1, const FPHArray& array2,
                                                         const FPHArray& array3, std::uint64_t& bytes,
                                                         std::unique_ptr<SpecialCounts>& counts, bool default_mode);
std::vector<char> execSerialize_3D_3x10(TLE_3D_3x10* root, std::uint64_t& bytes,
                                        std::unique_ptr<SpecialCounts>& counts, bool default_mode);
std::vector<char> generate_3DxP(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                bool default_mode);

namespace keldrix::core::schema::trie3d {
using Generator3DxP = api::ShapeGenerator<Trie3DxP>;
}
