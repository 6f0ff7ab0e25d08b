#pragma once

// 3DxF payload: the root record (8-word bitmap, counts of its 512 slots); under each present
// root slot with active values, depth first, one record per level on its path
// (Node3D_888_l0, TrieNode_16, TrieNode_16_Level1; 4-word bitmaps); then the end marker.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie3d/3DxF.hpp"

void serialize_3DxF(const TLE_3D_888* root, std::vector<char>& out, bool recurse);
void serialize_3DxF_l0(const Node3D_888_l0* node, std::vector<char>& out, bool recurse);
std::unique_ptr<TLE_3D_888> deserialize_3DxF(const std::vector<char>& buffer, std::uint64_t& offset);
// `dims` is the number of active dimensions of the root slot (1 to 3).
std::unique_ptr<Node3D_888_l0> deserialize_3DxF_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                   bool recurse);
std::unique_ptr<TrieNode_16> deserialize_3DxF_l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                 bool recurse);
std::unique_ptr<TrieNode_16_Level1> deserialize_3DxF_l2(const std::vector<char>& buffer, std::uint64_t& offset, int);
std::pair<std::unique_ptr<TLE_3D_888>, keldrix::core::common::KeldrixHeader> processBuffer_3DxF(
    const std::vector<char>& buffer);
