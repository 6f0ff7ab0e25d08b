#pragma once

// The named entry points of 1DxP (its shape is in trie/ConfigTable.hpp): the root, the single
// value or row insertion, the build of a tree from arrays, its buffer, and the generator.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "trie/ConfigTable.hpp"

std::unique_ptr<TrieNode_20> CreateParentNode_20();
void createAndInsertFP20(TrieNode_20* root, std::uint64_t bits, std::uint64_t& bytes, bool default_mode);
void createAndInsertFP20_32(TrieNode_20* root, std::uint32_t bits, std::uint64_t& bytes, bool default_mode);
std::unique_ptr<TrieNode_20> execCreateAndInsert_TrieNode20(SpecialCounts& counts, std::uint64_t& bytes,
                                                            const FPHArray& array, bool default_mode);
std::vector<char> execSerialization_TrieNode20(const std::unique_ptr<TrieNode_20>& root, const SpecialCounts& counts,
                                               std::uint64_t bytes, bool default_mode);
std::vector<char> generate_1DxP(const FPHArray& array, bool default_mode);

namespace keldrix::core::schema::trie1d {
using Generator1DxP = api::ShapeGenerator<Trie1DxP>;
}
