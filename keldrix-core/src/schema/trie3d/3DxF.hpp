/*
 * Defines the node types and shape for rows of three values, then declares the functions that
 * insert, build, serialize and generate with them. Declaration order matters: the node aliases
 * feed Trie3DxF, and Generator3DxF takes the address of generate_3DxF, so that function has to be
 * declared before it.
 */
#pragma once

// 3DxF (wire 0x20): a 512-slot root indexed by the three TLE codes of a row, over one to
// three 256-way levels (Node3D_888_l0, TrieNode_16, TrieNode_16_Level1), one per active
// value, cut from the interleaved 8-bit keys.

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

using Node3D_888_l0 = keldrix::core::detail::InnerNode<256, TrieNode_16>;
using TLE_3D_888 = keldrix::core::detail::InnerNode<512, Node3D_888_l0>;
// Pins the node layout at build time. The sizes equal 12 bytes plus one bit per slot: 512 * 12 +
// 64 = 6208 and 256 * 12 + 32 = 3104.
static_assert(sizeof(TLE_3D_888) == 6208 && sizeof(Node3D_888_l0) == 3104);

namespace keldrix::core::schema::trie3d {

using Trie3DxF = detail::TleTrieShape<3, common::ConfigWire::Config_3D_Fast, TLE_3D_888, detail::FastKeys,
                                      detail::slicePath({8}), detail::slicePath({8, 8}), detail::slicePath({8, 8, 8})>;

}  // namespace keldrix::core::schema::trie3d

// Has to follow the alias it names; the matching explicit instantiation stands in 3DxF.cpp.
KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie3d::Trie3DxF);

// The slice paths use 8, 16 or 24 key bits for one, two or three active values, so the longest key
// fits in 32 bits.
void insertintoTrie_3D_888(TLE_3D_888* root, std::uint32_t key, std::uint32_t index, int mask, std::uint64_t& bytes);
std::unique_ptr<TLE_3D_888> execCreateAndInsert_3D_888(const FPHArray& array1, const FPHArray& array2,
                                                       const FPHArray& array3, std::uint64_t& bytes,
                                                       std::unique_ptr<SpecialCounts>& counts, bool default_mode);
std::vector<char> execSerialize_3D_888(TLE_3D_888* root, std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                       bool default_mode);
std::vector<char> generate_3DxF(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                bool default_mode);

namespace keldrix::core::schema::trie3d {
using Generator3DxF = api::ArrayGenerator<&generate_3DxF, 3, "Expected exactly 3 arrays for 3D generation">;
}
