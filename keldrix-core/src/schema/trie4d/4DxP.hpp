#pragma once

// 4DxP (wire 0x31): a 4096-slot root indexed by the four TLE codes of a row, over one to four
// 1024-way levels, one per active value, cut from the interleaved 10-bit keys.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/FPHArray.hpp"
#include "schema/TrieShape.hpp"

using Node4D_4x10_l3 = keldrix::core::detail::LeafNode<1024, true>;
using Node4D_4x10_l2 = keldrix::core::detail::InnerNode<1024, Node4D_4x10_l3>;
using Node4D_4x10_l1 = keldrix::core::detail::InnerNode<1024, Node4D_4x10_l2>;
using Node4D_4x10_l0 = keldrix::core::detail::InnerNode<1024, Node4D_4x10_l1>;
using TLE_4D_4x10 = keldrix::core::detail::InnerNode<4096, Node4D_4x10_l0>;
static_assert(sizeof(TLE_4D_4x10) == 49664 && sizeof(Node4D_4x10_l0) == 12416 && sizeof(Node4D_4x10_l3) == 4224);

namespace keldrix::core::schema::trie4d {

// Every key is cut to the slices of its levels, a one-active key to its low 10 bits too.
struct Trie4DxP : detail::TleTrieShape<4, common::ConfigWire::Config_4D_Precise, TLE_4D_4x10, detail::PreciseKeys,
                                       detail::slicePath({10}), detail::slicePath({10, 10}),
                                       detail::slicePath({10, 10, 10}), detail::slicePath({10, 10, 10, 10})> {
  static constexpr bool kRefusesWideSingleKey = false;
};

}  // namespace keldrix::core::schema::trie4d

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie4d::Trie4DxP);

std::unique_ptr<TLE_4D_4x10> CreateParentNode_TLE4D_4x10();
// `mask` has bit 3 for dimension 1 down to bit 0 for dimension 4.
void insertintoTrie_4D_4x10(TLE_4D_4x10* root, std::uint64_t key, std::uint32_t index, int mask,
                            std::uint64_t& bytes);
std::unique_ptr<TLE_4D_4x10> execCreateAndInsert_4D_4x10(const FPHArray& array1, const FPHArray& array2,
                                                         const FPHArray& array3, const FPHArray& array4,
                                                         std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                                         bool default_mode);
std::vector<char> execSerialize_4D_4x10(TLE_4D_4x10* root, std::uint64_t& bytes,
                                        std::unique_ptr<SpecialCounts>& counts, bool default_mode);
std::vector<char> generate_4DxP(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                const FPHArray& array4, bool default_mode);

namespace keldrix::core::schema::trie4d {
using Generator4DxP = api::ArrayGenerator<&generate_4DxP, 4, "Expected exactly 4 arrays for 4D generation">;
}
