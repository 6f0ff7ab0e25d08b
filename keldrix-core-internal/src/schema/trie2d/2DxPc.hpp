#pragma once

// 2DxPc (wire 0x12): a 64-slot root indexed by the two TLE codes of a row, over the three
// 1DxP node types. Two active values cut the 20-bit interleaved key into 8, 6 and 6 bits;
// one active value cuts its 10-bit key into 8 and 2 bits. Reached only through the
// generator registry, and read back only by processBuffer_2DxPc.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "api/KeldrixGenerator.hpp"
#include "common/Classification.hpp"
#include "common/Config.hpp"
#include "common/FPHArray.hpp"
#include "trie/ConfigTable.hpp"

namespace keldrix::core::internal::schema::trie2d {

using TLEoption1_2D = core::detail::InnerNode<64, TrieNode_20>;
static_assert(sizeof(TLEoption1_2D) == 776);

using Trie2DxPc = core::detail::TleTrieShape<2, common::kConfig2DPreciseCompact, TLEoption1_2D,
                                             core::detail::PreciseKeys, core::detail::slicePath({8, 2}),
                                             core::detail::slicePath({8, 6, 6})>;

std::unique_ptr<TLEoption1_2D> CreateParent_TLE2D();
void insertintoTLETrie_2D(TLEoption1_2D* root, std::uint32_t key, std::uint32_t index, int mask,
                          std::uint64_t& bytes);
std::unique_ptr<TLEoption1_2D> execCreateAndInsert_2D_20(const FPHArray& array1, const FPHArray& array2,
                                                         std::uint64_t& bytes, std::unique_ptr<SpecialCounts>& counts,
                                                         bool default_mode);
std::vector<char> execSerialize_2D_20(TLEoption1_2D* root, std::uint64_t& bytes,
                                      std::unique_ptr<SpecialCounts>& counts, bool default_mode);
std::vector<char> generate_2d_866(const FPHArray& array1, const FPHArray& array2, bool default_mode);

using Generator2DxPc = api::ArrayGenerator<&generate_2d_866, 2, "Generator2DxPc requires exactly 2 input arrays">;

extern const std::int32_t kCodec2DxPcAnchor;

}  // namespace keldrix::core::internal::schema::trie2d

KELDRIX_SHAPE_COMPILED_ELSEWHERE(keldrix::core::internal::schema::trie2d::Trie2DxPc);
