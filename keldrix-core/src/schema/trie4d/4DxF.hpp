#pragma once

// The named entry points of 4DxF (its shape is in trie/ConfigTable.hpp): the root, the single
// value or row insertion, the build of a tree from arrays, its buffer, and the generator.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/FPHArray.hpp"
#include "trie/ConfigTable.hpp"

std::unique_ptr<TLE_4D_4x8> CreateParentNode_TLE4D_4x8();
// `mask` has bit 3 for dimension 1 down to bit 0 for dimension 4; a one-dimension key of 256
// or more is a range error, raised once the root slot is counted and its level-0 node made.
void insertintoTrie_4D_4x8(TLE_4D_4x8* root, std::uint32_t key, std::uint32_t index, int mask, std::uint64_t& bytes);
std::unique_ptr<TLE_4D_4x8> execCreateAndInsert_4D_4x8(const FPHArray& array1, const FPHArray& array2,
                                                       const FPHArray& array3, const FPHArray& array4,
                                                       std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                                       bool default_mode);
std::vector<char> execSerialize_4D_4x8(TLE_4D_4x8* root, std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                       bool default_mode);
std::vector<char> generate_4DxF(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                const FPHArray& array4, bool default_mode);

namespace keldrix::core::schema::trie4d {
using Generator4DxF = api::ShapeGenerator<Trie4DxF>;
}
