#pragma once

// 4DxP payload: the root record (64-word bitmap, counts of its 4096 slots); under each present
// root slot with active values, depth first, one 16-word record per level on its path
// (Node4D_4x10_l0 .. Node4D_4x10_l3; as many levels as active values); then the end marker.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie4d/4DxP.hpp"

void serialize_4DxP(const TLE_4D_4x10* root, std::vector<char>& out, bool recurse);
void serialize_4DxP_l0(const Node4D_4x10_l0* node, std::vector<char>& out, bool recurse);
void serialize_4DxP_l1(const Node4D_4x10_l1* node, std::vector<char>& out, bool recurse);
void serialize_4DxP_l2(const Node4D_4x10_l2* node, std::vector<char>& out, bool recurse);
void serialize_4DxP_l3(const Node4D_4x10_l3* leaf, std::vector<char>& out);
std::unique_ptr<TLE_4D_4x10> deserialize_4DxP(const std::vector<char>& buffer, std::uint64_t& offset);
// `dims` is the number of active dimensions of the root slot (1 to 4).
std::unique_ptr<Node4D_4x10_l0> deserialize_4DxP_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse);
std::unique_ptr<Node4D_4x10_l1> deserialize_4DxP_l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse);
std::unique_ptr<Node4D_4x10_l2> deserialize_4DxP_l2(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse);
std::unique_ptr<Node4D_4x10_l3> deserialize_4DxP_l3(const std::vector<char>& buffer, std::uint64_t& offset, int);
std::pair<std::unique_ptr<TLE_4D_4x10>, keldrix::core::common::KeldrixHeader> processBuffer_4DxP(
    const std::vector<char>& buffer);
