#pragma once

// 4DxPc (wire 0x32): a 4096-slot root indexed by the four TLE codes of a row, over 256-way
// levels that take 8-bit slices of the interleaved 10-bit keys, the last level what remains:
// 8 + 2 bits for one active value, 8 + 8 + 4 for two, 8 + 8 + 8 + 6 for three, five slices of
// 8 for four. Written by generate_4DxPc and read back only by processBuffer_4DxPc.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "trie/ConfigTable.hpp"

namespace keldrix::core::internal::schema::trie4d {

using Node4D_5x8_l4 = core::detail::LeafNode<256, true>;
using Node4D_5x8_l3 = core::detail::InnerNode<256, Node4D_5x8_l4>;
using Node4D_5x8_l2 = core::detail::InnerNode<256, Node4D_5x8_l3>;
using Node4D_5x8_l1 = core::detail::InnerNode<256, Node4D_5x8_l2>;
using Node4D_5x8_l0 = core::detail::InnerNode<256, Node4D_5x8_l1>;
using TLE_4D_5x8 = core::detail::InnerNode<4096, Node4D_5x8_l0>;
static_assert(sizeof(TLE_4D_5x8) == 49664 && sizeof(Node4D_5x8_l0) == 3104 && sizeof(Node4D_5x8_l3) == 3104 &&
              sizeof(Node4D_5x8_l4) == 1056);

using Trie4DxPc = core::detail::TleTrieShape<4, common::kConfig4DPreciseCompact, TLE_4D_5x8, core::detail::PreciseKeys,
                                             core::detail::slicePath({8, 2}), core::detail::slicePath({8, 8, 4}),
                                             core::detail::slicePath({8, 8, 8, 6}),
                                             core::detail::slicePath({8, 8, 8, 8, 8})>;

std::unique_ptr<TLE_4D_5x8> CreateParentNode_TLE4D_5x8();
// `mask` has bit 3 for dimension 1 down to bit 0 for dimension 4.
void insertintoTrie_4D_5x8(TLE_4D_5x8* root, std::uint64_t key, std::uint32_t index, int mask, std::uint64_t& bytes);
std::unique_ptr<TLE_4D_5x8> execCreateAndInsert_4D_5x8(const FPHArray& array1, const FPHArray& array2,
                                                       const FPHArray& array3, const FPHArray& array4,
                                                       std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                                       bool default_mode);
std::vector<char> execSerialize_4D_5x8(TLE_4D_5x8* root, std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                       bool default_mode);
std::vector<char> generate_4DxPc(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                 const FPHArray& array4, bool default_mode);

using Generator4DxPc = api::ArrayGenerator<&generate_4DxPc, 4, "Generator4DxPc requires exactly 4 input arrays">;

}  // namespace keldrix::core::internal::schema::trie4d

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::internal::schema::trie4d::Trie4DxPc);
