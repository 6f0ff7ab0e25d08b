#pragma once

// The named entry points of 1DxF (its shape is in trie/ConfigTable.hpp): the root, the single
// value or row insertion, the build of a tree from arrays, its buffer, and the generator.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "trie/ConfigTable.hpp"

std::unique_ptr<TrieNode_16> CreateParentNode_16();
void createAndInsertFP16(TrieNode_16* root, std::uint64_t bits, std::uint64_t& bytes, bool default_mode);
void createAndInsertFP16_32(TrieNode_16* root, std::uint32_t bits, std::uint64_t& bytes, bool default_mode);
std::unique_ptr<TrieNode_16> execCreateAndInsert_TrieNode16(SpecialCounts& counts, std::uint64_t& bytes,
                                                            const FPHArray& array, bool default_mode);
std::vector<char> execSerialization_TrieNode16(const std::unique_ptr<TrieNode_16>& root, const SpecialCounts& counts,
                                               std::uint64_t bytes, bool default_mode);
std::vector<char> generate_1DxF(const FPHArray& array, bool default_mode);

namespace keldrix::core::schema::trie1d {
using Generator1DxF = api::ShapeGenerator<Trie1DxF>;
}
