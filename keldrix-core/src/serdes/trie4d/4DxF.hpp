#pragma once

// 4DxF payload: the root record (64-word bitmap, counts of its 4096 slots); under each present
// root slot with active values, depth first, one 4-word record per level on its path
// (Node4D_4x8_l0, Node4D_4x8_l1, TrieNode_16, TrieNode_16_Level1; as many levels as active
// values); then the end marker. The two lower levels are written by the 1DxF writers
// serializeTrieNode_16_ND and serialize_1DxF_l1.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie4d/4DxF.hpp"

void serialize_4DxF(const TLE_4D_4x8* root, std::vector<char>& out, bool recurse);
void serialize_4DxF_l0(const Node4D_4x8_l0* node, std::vector<char>& out, bool recurse);
void serialize_4DxF_l1(const Node4D_4x8_l1* node, std::vector<char>& out, bool recurse);
std::unique_ptr<TLE_4D_4x8> deserialize_4DxF(const std::vector<char>& buffer, std::uint64_t& offset);
// `dims` is the number of active dimensions of the root slot (1 to 4).
std::unique_ptr<Node4D_4x8_l0> deserialize_4DxF_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                   bool recurse);
std::unique_ptr<Node4D_4x8_l1> deserialize_4DxF_l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                   bool recurse);
std::unique_ptr<TrieNode_16> deserialize_4DxF_l2(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                 bool recurse);
std::unique_ptr<TrieNode_16_Level1> deserialize_4DxF_l3(const std::vector<char>& buffer, std::uint64_t& offset, int);
std::pair<std::unique_ptr<TLE_4D_4x8>, keldrix::core::common::KeldrixHeader> processBuffer_4DxF(
    const std::vector<char>& buffer);
