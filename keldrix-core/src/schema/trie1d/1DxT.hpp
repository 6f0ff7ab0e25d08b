#pragma once

// 1DxT (wire 0x00): a two-level trie over 13-bit keys. Key bits 12..5 (sign, below-one,
// class, two precision bits) pick a root slot, bits 4..0 a counter of a 32-entry leaf.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/BinKeys.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "schema/TrieShape.hpp"

using TrieNode_13_Level1 = keldrix::core::detail::LeafNode<32, false>;
using TrieNode_13 = keldrix::core::detail::InnerNode<256, TrieNode_13_Level1>;
static_assert(sizeof(TrieNode_13) == 3104 && sizeof(TrieNode_13_Level1) == 128);

namespace keldrix::core::schema::trie1d {

using Trie1DxT = detail::PathTrieShape<common::ConfigWire::Config_1D_Tiny, TrieNode_13, 7,
                                       detail::slicePath({8, 5})>;

}  // namespace keldrix::core::schema::trie1d

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie1d::Trie1DxT);

std::unique_ptr<TrieNode_13> CreateParentNode();
void createAndInsertFP(TrieNode_13* root, std::uint64_t bits, std::uint64_t& bytes, bool default_mode);
void createAndInsertFP_32(TrieNode_13* root, std::uint32_t bits, std::uint64_t& bytes, bool default_mode);
std::unique_ptr<TrieNode_13> execCreateAndInsert_TrieNode13(SpecialCounts& counts, std::uint64_t& bytes,
                                                            const FPHArray& array, bool default_mode);
std::vector<char> execSerialization_TrieNode13(const std::unique_ptr<TrieNode_13>& root, const SpecialCounts& counts,
                                               std::uint64_t bytes, bool default_mode);
std::vector<char> generate_1DxT(const FPHArray& array, bool default_mode);

namespace keldrix::core::schema::trie1d {
using Generator1DxT = api::ArrayGenerator<&generate_1DxT, 1, "Expected exactly 1 array for 1D generation">;
}
