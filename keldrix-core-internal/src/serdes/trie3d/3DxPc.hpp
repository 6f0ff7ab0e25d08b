#pragma once

// 3DxPc payload: the root record (8-word bitmap, counts of its 512 slots); under each present
// root slot with active values, depth first, one 1-word record per level on its path
// (Node6l0 .. Node6l4, two levels for one active value, four for two, five for three); then
// the end marker.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie3d/3DxPc.hpp"

namespace keldrix::core::internal::serdes::trie3d {

using schema::trie3d::Node6l0;
using schema::trie3d::Node6l1;
using schema::trie3d::Node6l2;
using schema::trie3d::Node6l3;
using schema::trie3d::Node6l4;
using schema::trie3d::TLE3D;

void serialize_3DxPc(const TLE3D* root, std::vector<char>& out);
// A node's record and the records of its subtree.
void serializeNode6(const Node6l0* node, std::vector<char>& out);
void serializeNode6(const Node6l1* node, std::vector<char>& out);
void serializeNode6(const Node6l2* node, std::vector<char>& out);
void serializeNode6(const Node6l3* node, std::vector<char>& out);
void serializeNode6(const Node6l4* node, std::vector<char>& out);

std::unique_ptr<TLE3D> deserialize_3DxPc(const std::vector<char>& buffer, std::uint64_t& offset);
// `dims` is the number of active dimensions of the root slot (1 to 3).
std::unique_ptr<Node6l0> deserialize3D5x6l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims);
std::unique_ptr<Node6l1> deserialize3D5x6l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims);
std::unique_ptr<Node6l2> deserialize3D5x6l2(const std::vector<char>& buffer, std::uint64_t& offset, int dims);
std::unique_ptr<Node6l3> deserialize3D5x6l3(const std::vector<char>& buffer, std::uint64_t& offset, int dims);
std::unique_ptr<Node6l4> deserialize3D5x6l4(const std::vector<char>& buffer, std::uint64_t& offset);

std::pair<std::unique_ptr<TLE3D>, common::KeldrixHeader> processBuffer_3DxPc(const std::vector<char>& buffer);

}  // namespace keldrix::core::internal::serdes::trie3d
