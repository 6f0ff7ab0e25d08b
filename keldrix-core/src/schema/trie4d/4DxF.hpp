#pragma once

// 4DxF (wire 0x30): a 4096-slot root indexed by the four TLE codes of a row, over one to four
// 256-way levels. Only the node types exist so far; generation is not built yet.

#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/FPHArray.hpp"
#include "schema/trie1d/1DxF.hpp"

using Node4D_4x8_l1 = keldrix::core::detail::InnerNode<256, TrieNode_16>;
using Node4D_4x8_l0 = keldrix::core::detail::InnerNode<256, Node4D_4x8_l1>;
using TLE_4D_4x8 = keldrix::core::detail::InnerNode<4096, Node4D_4x8_l0>;
static_assert(sizeof(TLE_4D_4x8) == 49664 && sizeof(Node4D_4x8_l0) == 3104);

std::vector<char> generate_4DxF(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                const FPHArray& array4, bool default_mode);

namespace keldrix::core::schema::trie4d {
using Generator4DxF = api::ArrayGenerator<&generate_4DxF, 4, "Expected exactly 4 arrays for 4D generation">;
}
