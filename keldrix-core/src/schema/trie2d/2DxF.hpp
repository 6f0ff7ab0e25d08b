#pragma once

// 2DxF (wire 0x10): a 64-slot root indexed by the two TLE codes of a row, over one 256-way
// level (TrieNode_16) when one value is active, and two (TrieNode_16, TrieNode_16_Level1)
// when both are, cut from the 16-bit pair layout of the two 8-bit keys.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "schema/TrieShape.hpp"
#include "schema/trie1d/1DxF.hpp"

using TLETrieNode_2D = keldrix::core::detail::InnerNode<64, TrieNode_16>;
static_assert(sizeof(TLETrieNode_2D) == 776);

namespace keldrix::core::schema::trie2d {

// Two keys take the pair layout whose two bytes each hold half of both keys' precision.
using Trie2DxF = detail::TleTrieShape<2, common::ConfigWire::Config_2D_Fast, TLETrieNode_2D,
                                      detail::MultiDimensionalKeys<detail::FastHalves, 8, detail::FastPairParts>,
                                      detail::slicePath({8}), detail::slicePath({8, 8})>;

}  // namespace keldrix::core::schema::trie2d

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie2d::Trie2DxF);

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
using Generator2DxF = api::ArrayGenerator<&generate_2DxF, 2, "Expected exactly 2 arrays for 2D generation">;
}
