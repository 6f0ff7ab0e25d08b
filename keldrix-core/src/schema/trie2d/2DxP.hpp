#pragma once

// 2DxP (wire 0x11): a 64-slot root indexed by the two TLE codes of a row, over one 1024-way
// level when one value is active, and two when both are, cut from the 20-bit interleaved
// key of the two 10-bit keys.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "schema/TrieShape.hpp"

using TrieNode_2D_10_Level1 = keldrix::core::detail::LeafNode<1024, false>;
using TrieNode_2D_10 = keldrix::core::detail::InnerNode<1024, TrieNode_2D_10_Level1>;
using TLEoption3_2D = keldrix::core::detail::InnerNode<64, TrieNode_2D_10>;
static_assert(sizeof(TLEoption3_2D) == 776 && sizeof(TrieNode_2D_10) == 12416 && sizeof(TrieNode_2D_10_Level1) == 4096);

namespace keldrix::core::schema::trie2d {

using Trie2DxP = detail::TleTrieShape<2, common::ConfigWire::Config_2D_Precise, TLEoption3_2D, detail::PreciseKeys,
                                      detail::slicePath({10}), detail::slicePath({10, 10})>;

}  // namespace keldrix::core::schema::trie2d

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie2d::Trie2DxP);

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
using Generator2DxP = api::ArrayGenerator<&generate_2DxP, 2, "Expected exactly 2 arrays for 2D generation">;
}
