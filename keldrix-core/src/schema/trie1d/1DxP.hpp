#pragma once

// 1DxP (wire 0x02): a three-level trie over 20-bit keys, cut in chunks of 8, 6 and 6 bits:
// a 256-way root, 64-way level-1 nodes and 64-entry leaves. The same three node types lie
// below the 2DxPc root.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/BinKeys.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "schema/TrieShape.hpp"

using TrieNode_20_Level2 = keldrix::core::detail::LeafNode<64, false>;
using TrieNode_20_Level1 = keldrix::core::detail::InnerNode<64, TrieNode_20_Level2>;
using TrieNode_20 = keldrix::core::detail::InnerNode<256, TrieNode_20_Level1>;
static_assert(sizeof(TrieNode_20) == 3104 && sizeof(TrieNode_20_Level1) == 776 && sizeof(TrieNode_20_Level2) == 256);

namespace keldrix::core::schema::trie1d {

// The 1DxP reader names a missing or wrong end marker itself too, after the marker check.
struct Trie1DxP
    : detail::PathTrieShape<common::ConfigWire::Config_1D_Precise, TrieNode_20, 14, detail::slicePath({8, 6, 6})> {
  static constexpr bool kReportsMissingEndMarker = true;
};

}  // namespace keldrix::core::schema::trie1d

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie1d::Trie1DxP);

std::unique_ptr<TrieNode_20> CreateParentNode_20();
void createAndInsertFP20(TrieNode_20* root, std::uint64_t bits, std::uint64_t& bytes, bool default_mode);
void createAndInsertFP20_32(TrieNode_20* root, std::uint32_t bits, std::uint64_t& bytes, bool default_mode);
std::unique_ptr<TrieNode_20> execCreateAndInsert_TrieNode20(SpecialCounts& counts, std::uint64_t& bytes,
                                                            const FPHArray& array, bool default_mode);
std::vector<char> execSerialization_TrieNode20(const std::unique_ptr<TrieNode_20>& root, const SpecialCounts& counts,
                                               std::uint64_t bytes, bool default_mode);
std::vector<char> generate_1DxP(const FPHArray& array, bool default_mode);

namespace keldrix::core::schema::trie1d {
using Generator1DxP = api::ArrayGenerator<&generate_1DxP, 1, "Expected exactly 1 array for 1D generation">;
}
