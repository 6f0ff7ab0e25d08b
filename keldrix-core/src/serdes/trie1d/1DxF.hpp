#pragma once

// 1DxF payload: the root record (4-word bitmap, counts of its 256 slots), one leaf record
// per present slot in ascending order (4-word bitmap of its non-zero counters, their
// counts), then the end marker. The TrieNode_16 record with its leaves is also how the
// multi-dimensional Fast tries write their two lowest levels.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie1d/1DxF.hpp"

void serialize_1DxF(const TrieNode_16* root, std::vector<char>& out, bool recurse);
void serialize_1DxF_l1(const TrieNode_16_Level1* leaf, std::vector<char>& out);
// One TrieNode_16 record and, with recurse set, its leaf records; no end marker.
void serializeTrieNode_16_ND(const TrieNode_16* node, std::vector<char>& out, bool recurse);
std::unique_ptr<TrieNode_16> deserialize_1DxF(const std::vector<char>& buffer, std::uint64_t& offset);
std::unique_ptr<TrieNode_16_Level1> deserialize_1DxF_l1(const std::vector<char>& buffer, std::uint64_t& offset);
std::pair<std::unique_ptr<TrieNode_16>, keldrix::core::common::KeldrixHeader> processBuffer_1DxF(
    const std::vector<char>& buffer);
