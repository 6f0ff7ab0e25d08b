#pragma once

// 1DxP payload, depth first in ascending slot order: the root record (4-word bitmap, counts
// of its 256 slots); under each present root slot its level-1 record (1 word, 64 counts)
// followed by the leaf record (1 word, 64 counts) of each of its present slots; then the
// end marker.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie1d/1DxP.hpp"

void serialize_1DxP(const TrieNode_20* root, std::vector<char>& out, bool recurse);
void serialize_1DxP_l1(const TrieNode_20_Level1* node, std::vector<char>& out, bool recurse);
void serialize_1DxP_l2(const TrieNode_20_Level2* leaf, std::vector<char>& out);
std::unique_ptr<TrieNode_20> deserialize_1DxP(const std::vector<char>& buffer, std::uint64_t& offset);
std::unique_ptr<TrieNode_20_Level1> deserialize_1DxP_l1(const std::vector<char>& buffer, std::uint64_t& offset,
                                                        bool recurse);
std::unique_ptr<TrieNode_20_Level2> deserialize_1DxP_l2(const std::vector<char>& buffer, std::uint64_t& offset);
std::pair<std::unique_ptr<TrieNode_20>, keldrix::core::common::KeldrixHeader> processBuffer_1DxP(
    const std::vector<char>& buffer);
