#pragma once

// 1DxF (wire 0x01): a two-level trie over 16-bit keys. Key bits 15..8 pick a root slot,
// bits 7..0 a counter of a 256-entry leaf. TrieNode_16 over TrieNode_16_Level1 is also the
// bottom of the multi-dimensional Fast tries.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/BinKeys.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "schema/TrieShape.hpp"

using TrieNode_16_Level1 = keldrix::core::detail::LeafNode<256, false>;
using TrieNode_16 = keldrix::core::detail::InnerNode<256, TrieNode_16_Level1>;
static_assert(sizeof(TrieNode_16) == 3104 && sizeof(TrieNode_16_Level1) == 1024);

namespace keldrix::core::schema::trie1d {

using Trie1DxF = detail::PathTrieShape<common::ConfigWire::Config_1D_Fast, TrieNode_16, 10,
                                       detail::slicePath({8, 8})>;

}  // namespace keldrix::core::schema::trie1d

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie1d::Trie1DxF);

std::unique_ptr<TrieNode_16> CreateParentNode_16();
void createAndInsertFP16(TrieNode_16* root, std::uint64_t bits, std::uint64_t& bytes, bool default_mode);
void createAndInsertFP16_32(TrieNode_16* root, std::uint32_t bits, std::uint64_t& bytes, bool default_mode);
std::unique_ptr<TrieNode_16> execCreateAndInsert_TrieNode16(SpecialCounts& counts, std::uint64_t& bytes,
                                                            const FPHArray& array, bool default_mode);
std::vector<char> execSerialization_TrieNode16(const std::unique_ptr<TrieNode_16>& root, const SpecialCounts& counts,
                                               std::uint64_t bytes, bool default_mode);
std::vector<char> generate_1DxF(const FPHArray& array, bool default_mode);

namespace keldrix::core::schema::trie1d {
using Generator1DxF = api::ArrayGenerator<&generate_1DxF, 1, "Expected exactly 1 array for 1D generation">;
}
