#pragma once

// 4DxF (wire 0x30): a 4096-slot root indexed by the four TLE codes of a row, over one to four
// 256-way levels, one per active value, cut from the interleaved 8-bit keys. The two lower
// levels are the 1DxF node types.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/FPHArray.hpp"
#include "schema/TrieShape.hpp"
#include "schema/trie1d/1DxF.hpp"

using Node4D_4x8_l1 = keldrix::core::detail::InnerNode<256, TrieNode_16>;
using Node4D_4x8_l0 = keldrix::core::detail::InnerNode<256, Node4D_4x8_l1>;
using TLE_4D_4x8 = keldrix::core::detail::InnerNode<4096, Node4D_4x8_l0>;
static_assert(sizeof(TLE_4D_4x8) == 49664 && sizeof(Node4D_4x8_l0) == 3104 && sizeof(Node4D_4x8_l1) == 3104);

namespace keldrix::core::schema::trie4d {

using Trie4DxF = detail::TleTrieShape<4, common::ConfigWire::Config_4D_Fast, TLE_4D_4x8, detail::FastKeys,
                                      detail::slicePath({8}), detail::slicePath({8, 8}), detail::slicePath({8, 8, 8}),
                                      detail::slicePath({8, 8, 8, 8})>;

}  // namespace keldrix::core::schema::trie4d

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie4d::Trie4DxF);

std::unique_ptr<TLE_4D_4x8> CreateParentNode_TLE4D_4x8();
// `mask` has bit 3 for dimension 1 down to bit 0 for dimension 4; a one-dimension key of 256
// or more is a range error, raised once the root slot is counted and its level-0 node made.
void insertintoTrie_4D_4x8(TLE_4D_4x8* root, std::uint32_t key, std::uint32_t index, int mask, std::uint64_t& bytes);
std::unique_ptr<TLE_4D_4x8> execCreateAndInsert_4D_4x8(const FPHArray& array1, const FPHArray& array2,
                                                       const FPHArray& array3, const FPHArray& array4,
                                                       std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                                       bool default_mode);
std::vector<char> execSerialize_4D_4x8(TLE_4D_4x8* root, std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                       bool default_mode);
std::vector<char> generate_4DxF(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                const FPHArray& array4, bool default_mode);

namespace keldrix::core::schema::trie4d {
using Generator4DxF = api::ArrayGenerator<&generate_4DxF, 4, "Expected exactly 4 arrays for 4D generation">;
}
