#pragma once

// The named entry points of 1DxT (its shape is in trie/ConfigTable.hpp): the root, the single
// value or row insertion, the build of a tree from arrays, its buffer, and the generator.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "trie/ConfigTable.hpp"

std::unique_ptr<TrieNode_13> CreateParentNode();
void createAndInsertFP(TrieNode_13* root, std::uint64_t bits, std::uint64_t& bytes, bool default_mode);
void createAndInsertFP_32(TrieNode_13* root, std::uint32_t bits, std::uint64_t& bytes, bool default_mode);
std::unique_ptr<TrieNode_13> execCreateAndInsert_TrieNode13(SpecialCounts& counts, std::uint64_t& bytes,
                                                            const FPHArray& array, bool default_mode);
std::vector<char> execSerialization_TrieNode13(const std::unique_ptr<TrieNode_13>& root, const SpecialCounts& counts,
                                               std::uint64_t bytes, bool default_mode);
std::vector<char> generate_1DxT(const FPHArray& array, bool default_mode);

namespace keldrix::core::schema::trie1d {
using Generator1DxT = api::ShapeGenerator<Trie1DxT>;
}
