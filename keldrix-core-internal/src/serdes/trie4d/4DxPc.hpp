#pragma once

// 4DxPc payload: the root record (64-word bitmap, counts of its 4096 slots); under each present
// root slot with active values, depth first, one 4-word record per level on its path
// (Node4D_5x8_l0 .. Node4D_5x8_l4; two levels for one active value up to five for four);
// then the end marker. A last level uses only its first 4, 16, 64 or 256 slots.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie4d/4DxPc.hpp"

namespace keldrix::core::internal::serdes::trie4d {

using schema::trie4d::Node4D_5x8_l0;
using schema::trie4d::Node4D_5x8_l1;
using schema::trie4d::Node4D_5x8_l2;
using schema::trie4d::Node4D_5x8_l3;
using schema::trie4d::Node4D_5x8_l4;
using schema::trie4d::TLE_4D_5x8;

void serialize_4DxPc(const TLE_4D_5x8* root, std::vector<char>& out, bool recurse);
void serialize_4DxPc_l0(const Node4D_5x8_l0* node, std::vector<char>& out, bool recurse);
void serialize_4DxPc_l1(const Node4D_5x8_l1* node, std::vector<char>& out, bool recurse);
void serialize_4DxPc_l2(const Node4D_5x8_l2* node, std::vector<char>& out, bool recurse);
void serialize_4DxPc_l3(const Node4D_5x8_l3* node, std::vector<char>& out, bool recurse);
void serialize_4DxPc_l4(const Node4D_5x8_l4* leaf, std::vector<char>& out);

std::unique_ptr<TLE_4D_5x8> deserialize_4DxPc(const std::vector<char>& buffer, std::uint64_t& offset);
// `dims` is the number of active dimensions of the root slot (1 to 4).
std::unique_ptr<Node4D_5x8_l0> deserialize_4DxPc_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse);
std::unique_ptr<Node4D_5x8_l1> deserialize_4DxPc_l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse);
std::unique_ptr<Node4D_5x8_l2> deserialize_4DxPc_l2(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse);
std::unique_ptr<Node4D_5x8_l3> deserialize_4DxPc_l3(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse);
std::unique_ptr<Node4D_5x8_l4> deserialize_4DxPc_l4(const std::vector<char>& buffer, std::uint64_t& offset);

std::pair<std::unique_ptr<TLE_4D_5x8>, common::KeldrixHeader> processBuffer_4DxPc(const std::vector<char>& buffer);

}  // namespace keldrix::core::internal::serdes::trie4d
