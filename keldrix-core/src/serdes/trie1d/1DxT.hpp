#pragma once

// 1DxT payload: the root record (4-word bitmap, counts of the 256 root slots), one leaf
// record per present slot in ascending order (1-word bitmap, counts of its 32 counters),
// then the end marker.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie1d/1DxT.hpp"

void serialize_1DxT(const TrieNode_13* root, std::vector<char>& out, bool recurse);
void serialize_1DxT_l1(const TrieNode_13_Level1* leaf, std::vector<char>& out);
std::unique_ptr<TrieNode_13> deserialize_1DxT(const std::vector<char>& buffer, std::uint64_t& offset, bool recurse);
std::unique_ptr<TrieNode_13_Level1> deserialize_1DxT_l1(const std::vector<char>& buffer, std::uint64_t& offset);
std::pair<std::unique_ptr<TrieNode_13>, keldrix::core::common::KeldrixHeader> processBuffer_1DxT(
    const std::vector<char>& buffer);
