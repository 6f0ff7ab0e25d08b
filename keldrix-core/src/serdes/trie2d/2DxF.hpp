#pragma once

// 2DxF payload: the root record (1-word bitmap, counts of its 64 slots); under each present
// root slot with active values, the TrieNode_16 record and, when both values are active,
// the TrieNode_16_Level1 records of its present slots; then the end marker.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie2d/2DxF.hpp"

void serialize_2DxF(const TLETrieNode_2D* root, std::vector<char>& out, bool recurse);
std::unique_ptr<TLETrieNode_2D> deserialize_2DxF(std::vector<char> buffer, std::uint64_t& offset);
// `dims` is the number of active dimensions of the root slot (1 or 2).
std::unique_ptr<TrieNode_16> deserialize_2DxF_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                 bool recurse);
std::unique_ptr<TrieNode_16_Level1> deserialize_2DxF_l1(const std::vector<char>& buffer, std::uint64_t& offset, int);
std::pair<std::unique_ptr<TLETrieNode_2D>, keldrix::core::common::KeldrixHeader> processBuffer_2DxF(
    const std::vector<char>& buffer);
