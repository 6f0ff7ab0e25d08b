#pragma once

// 2DxPc payload: the root record (1-word bitmap, counts of its 64 slots); under each present
// root slot with active values, depth first, a TrieNode_20 record (4 words), the
// TrieNode_20_Level1 records (1 word) of its present slots and, with two active values,
// their leaf records (1 word); then the end marker.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/Header.hpp"
#include "schema/trie2d/2DxPc.hpp"

namespace keldrix::core::internal::serdes::trie2d {

using schema::trie2d::TLEoption1_2D;

void serialize_2DxPc(const TLEoption1_2D* root, std::vector<char>& out);
void serialize2D_option1l0(const TrieNode_20* node, std::vector<char>& out);
void serialize2D_option1l1(const TrieNode_20_Level1* node, std::vector<char>& out);
void serialize2D_option1l2(const TrieNode_20_Level2* leaf, std::vector<char>& out);

std::unique_ptr<TLEoption1_2D> deserialize_2DxPc(const std::vector<char>& buffer, std::uint64_t& offset);
// `levels` is the number of active dimensions of the root slot (1 or 2).
std::unique_ptr<TrieNode_20> deserialize2D866l0(const std::vector<char>& buffer, std::uint64_t& offset, int levels);
std::unique_ptr<TrieNode_20_Level1> deserialize2D866l1(const std::vector<char>& buffer, std::uint64_t& offset,
                                                       int levels);
std::unique_ptr<TrieNode_20_Level2> deserialize2D866l2(const std::vector<char>& buffer, std::uint64_t& offset);

std::pair<std::unique_ptr<TLEoption1_2D>, common::KeldrixHeader> processBuffer_2DxPc(const std::vector<char>& buffer);

}  // namespace keldrix::core::internal::serdes::trie2d
