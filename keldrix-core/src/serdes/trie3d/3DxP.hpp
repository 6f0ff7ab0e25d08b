#pragma once

// 3DxP payload: the root record (8-word bitmap, counts of its 512 slots); under each present
// root slot with active values, depth first, one record per level on its path
// (Node3D_3x10_l0, _l1, _l2; 16-word bitmaps); then the end marker.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie3d/3DxP.hpp"

void serialize_3DxP(const TLE_3D_3x10* root, std::vector<char>& out, bool recurse);
void serialize_3DxP_l0(const Node3D_3x10_l0* node, std::vector<char>& out, bool recurse);
void serialize_3DxP_l1(const Node3D_3x10_l1* node, std::vector<char>& out, bool recurse);
void serialize_3DxP_l2(const Node3D_3x10_l2* leaf, std::vector<char>& out);
std::unique_ptr<TLE_3D_3x10> deserialize_3DxP(const std::vector<char>& buffer, std::uint64_t& offset);
// `dims` is the number of active dimensions of the root slot (1 to 3).
std::unique_ptr<Node3D_3x10_l0> deserialize_3DxP_l0(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse);
std::unique_ptr<Node3D_3x10_l1> deserialize_3DxP_l1(const std::vector<char>& buffer, std::uint64_t& offset, int dims,
                                                    bool recurse);
std::unique_ptr<Node3D_3x10_l2> deserialize_3DxP_l2(const std::vector<char>& buffer, std::uint64_t& offset);
std::pair<std::unique_ptr<TLE_3D_3x10>, keldrix::core::common::KeldrixHeader> processBuffer_3DxP(
    const std::vector<char>& buffer);
