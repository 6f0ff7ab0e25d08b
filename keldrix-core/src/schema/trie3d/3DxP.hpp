#pragma once

// 3DxP (wire 0x21): a 512-slot root indexed by the three TLE codes of a row, over one to
// three 1024-way levels, one per active value, cut from the interleaved 10-bit keys.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "schema/TrieShape.hpp"

using Node3D_3x10_l2 = keldrix::core::detail::LeafNode<1024, true>;
using Node3D_3x10_l1 = keldrix::core::detail::InnerNode<1024, Node3D_3x10_l2>;
using Node3D_3x10_l0 = keldrix::core::detail::InnerNode<1024, Node3D_3x10_l1>;
using TLE_3D_3x10 = keldrix::core::detail::InnerNode<512, Node3D_3x10_l0>;
static_assert(sizeof(TLE_3D_3x10) == 6208 && sizeof(Node3D_3x10_l0) == 12416 && sizeof(Node3D_3x10_l1) == 12416 &&
              sizeof(Node3D_3x10_l2) == 4224);

namespace keldrix::core::schema::trie3d {

using Trie3DxP = detail::TleTrieShape<3, common::ConfigWire::Config_3D_Precise, TLE_3D_3x10, detail::PreciseKeys,
                                      detail::slicePath({10}), detail::slicePath({10, 10}),
                                      detail::slicePath({10, 10, 10})>;

}  // namespace keldrix::core::schema::trie3d

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::schema::trie3d::Trie3DxP);

void insertintoTrie_3D_3x10(TLE_3D_3x10* root, std::uint32_t key, std::uint32_t index, int mask,
                            std::uint64_t& bytes);
std::unique_ptr<TLE_3D_3x10> execCreateAndInsert_3D_3x10(const FPHArray& array1, const FPHArray& array2,
                                                         const FPHArray& array3, std::uint64_t& bytes,
                                                         std::unique_ptr<SpecialCounts>& counts, bool default_mode);
std::vector<char> execSerialize_3D_3x10(TLE_3D_3x10* root, std::uint64_t& bytes,
                                        std::unique_ptr<SpecialCounts>& counts, bool default_mode);
std::vector<char> generate_3DxP(const FPHArray& array1, const FPHArray& array2, const FPHArray& array3,
                                bool default_mode);

namespace keldrix::core::schema::trie3d {
using Generator3DxP = api::ArrayGenerator<&generate_3DxP, 3, "Expected exactly 3 arrays for 3D generation">;
}
