#pragma once

// The named entry points of 4DxP (its shape is in trie/ConfigTable.hpp): the root, the single
// value or row insertion, the build of a tree from arrays, its buffer, and the generator.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/FPHArray.hpp"
#include "trie/ConfigTable.hpp"

std::unique_ptr<TLE_4D_4x10> CreateParentNode_TLE4D_4x10();
// `mask` has bit 3 for dimension 1 down to bit 0 for dimension 4.
void insertintoTrie_4D_4x10(TLE_4D_4x10* root, std::uint64_t key, std::uint32_t index, int mask,
                            std::uint64_t& bytes);
std::unique_ptr<TLE_4D_4x10> execCreateAndInsert_4D_4x10(const FPHArray& array1, const FPHArray& array2,
                                                         const FPHArray& array3, const FPHArray& array4,
                                                         std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                                         bool default_mode);
std::vector<char> execSerialize_4D_4x10(TLE_4D_4x10* root, std::uint64_t& bytes,
                                        std::unique_ptr<SpecialCounts>& counts, bool default_mode);
std::vector<char> generate_4DxP(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                const FPHArray& array4, bool default_mode);

namespace keldrix::core::schema::trie4d {
using Generator4DxP = api::ShapeGenerator<Trie4DxP>;
}
