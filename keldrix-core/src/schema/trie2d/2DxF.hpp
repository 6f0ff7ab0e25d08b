#pragma once

// The named entry points of 2DxF (its shape is in trie/ConfigTable.hpp): the root, the single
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

std::unique_ptr<TLETrieNode_2D> CreateParentNode_TLE2D88();
void insertintoTLETrie_2D_88(TLETrieNode_2D* root, std::uint32_t key, std::uint32_t index, int mask,
                             std::uint64_t& bytes);
std::unique_ptr<TLETrieNode_2D> execCreateAndInsert_2D(const FPHArray& array1, const FPHArray& array2,
                                                       std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                                       bool default_mode);
std::vector<char> execSerialize_2D(TLETrieNode_2D* root, std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                   bool default_mode);
std::vector<char> generate_2DxF(const FPHArray& array1, const FPHArray& array2, bool default_mode);

namespace keldrix::core::schema::trie2d {
using Generator2DxF = api::ShapeGenerator<Trie2DxF>;
}
