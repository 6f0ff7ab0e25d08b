#pragma once

// 3DxPc (wire 0x22): a 512-slot root indexed by the three TLE codes of a row, over 64-way
// levels that take 6-bit slices of the interleaved 10-bit keys: 6 + 4 bits for one active
// value, 6 + 6 + 6 + 2 for two, five slices of 6 for three. Written by generate_3DxPc and
// read back only by processBuffer_3DxPc.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "trie/ConfigTable.hpp"

namespace keldrix::core::internal::schema::trie3d {

using Node6l4 = core::detail::LeafNode<64, true>;
using Node6l3 = core::detail::InnerNode<64, Node6l4>;
using Node6l2 = core::detail::InnerNode<64, Node6l3>;
using Node6l1 = core::detail::InnerNode<64, Node6l2>;
using Node6l0 = core::detail::InnerNode<64, Node6l1>;
using TLE3D = core::detail::InnerNode<512, Node6l0>;
static_assert(sizeof(TLE3D) == 6208 && sizeof(Node6l0) == 776 && sizeof(Node6l3) == 776 && sizeof(Node6l4) == 264);

using Trie3DxPc = core::detail::TleTrieShape<3, common::kConfig3DPreciseCompact, TLE3D, core::detail::PreciseKeys,
                                             core::detail::slicePath({6, 4}), core::detail::slicePath({6, 6, 6, 2}),
                                             core::detail::slicePath({6, 6, 6, 6, 6})>;

void insertintoTrie3D5x6(TLE3D* root, std::uint32_t key, std::uint32_t index, int mask, std::uint64_t& bytes);
std::unique_ptr<TLE3D> execCreateAndInsert3D5x6(const FPHArray& array1, const FPHArray& array2,
                                                const FPHArray& array3, std::uint64_t& bytes,
                                                std::unique_ptr<SpecialCounts>& counts, bool default_mode);
std::vector<char> execSerialize3D5x6(TLE3D* root, std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                     bool default_mode);
std::vector<char> generate3DxPc(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                bool default_mode);

using Generator3DxPc = api::ArrayGenerator<&generate3DxPc, 3, "Generator3DxPc requires exactly 3 input arrays">;

extern const std::int32_t kCodec3DxPcAnchor;

}  // namespace keldrix::core::internal::schema::trie3d

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::internal::schema::trie3d::Trie3DxPc);
