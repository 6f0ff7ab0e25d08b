#pragma once

// 2DxP payload: the root record (1-word bitmap, counts of its 64 slots); under each present
// root slot with active values, the TrieNode_2D_10 record (16 words, 1024 counts) and, when
// both values are active, the TrieNode_2D_10_Level1 records of its present slots; then the
// end marker.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie2d/2DxP.hpp"

void serialize_2DxP(const TLEoption3_2D* root, std::vector<char>& out, bool recurse);
void serialize_2DxP_l0(const TrieNode_2D_10* node, std::vector<char>& out, bool recurse);
void serialize_2DxP_l1(const TrieNode_2D_10_Level1* leaf, std::vector<char>& out);
std::unique_ptr<TLEoption3_2D> deserialize_2DxP(std::vector<char> buffer, std::uint64_t& offset);
// `mask` is the active-dimension mask of the root slot; mask 0 reads nothing and gives no node.
std::unique_ptr<TrieNode_2D_10> deserialize_2DxP_l0(const std::vector<char>& buffer, std::uint64_t& offset, int mask,
                                                    bool recurse);
std::unique_ptr<TrieNode_2D_10_Level1> deserialize_2DxP_l1(const std::vector<char>& buffer, std::uint64_t& offset);
std::pair<std::unique_ptr<TLEoption3_2D>, keldrix::core::common::KeldrixHeader> processBuffer_2DxP(
    const std::vector<char>& buffer);
