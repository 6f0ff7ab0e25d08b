#pragma once

// The keying of a block of multi-dimensional rows from the TLE words of its values (see
// TleKeying): each row's TLE index, number of active values and interleaved key. A row is
// keyed without a branch on which of its values are active. Eight rows (four where the key
// passes 32 bits) are keyed at a time on x86-64 processors with AVX2, chosen at run time,
// one at a time elsewhere; both give the same keys.

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/BinKeyLanes.hpp"
#include "common/BitCodec.hpp"
#include "common/Classification.hpp"

namespace keldrix::core::detail {

inline constexpr std::int32_t kBlockRows = 512;

// The TLE words of a block, column by column.
template <class Shape>
using BlockWords = std::array<std::array<std::uint32_t, kBlockRows>, Shape::kDims>;

// A block's rows, keyed: the interleaved key of each row's active values, and its slot word,
// the TLE index with the number of active values above it.
struct KeyedRows {
  static constexpr unsigned kActiveShift = 16;
  std::array<std::uint64_t, kBlockRows> keys;
  std::array<std::uint32_t, kBlockRows> slots;
};

// The TLE index and the number of active values of a slot word.
constexpr std::uint32_t slotIndex(std::uint32_t slot) { return slot & ((1u << KeyedRows::kActiveShift) - 1); }
constexpr std::uint32_t slotActive(std::uint32_t slot) { return slot >> KeyedRows::kActiveShift; }

// The codes of the active values as a bit set, bit c for code c (see isActiveCode).
inline constexpr std::uint32_t kActiveCodes = 0x6C;

// hot: keys row `row` of a block.
template <class Shape>
inline void keyRow(const BlockWords<Shape>& words, std::int32_t row, KeyedRows& out) {
  std::array<std::uint32_t, Shape::kDims> keys;
  std::array<std::uint32_t, Shape::kDims> taken;
  std::uint32_t index = 0;
  std::uint32_t active = 0;
  for (unsigned d = 0; d < Shape::kDims; ++d) {
    const std::uint32_t word = words[d][row];
    const std::uint32_t code = word >> kTleCodeShift;
    index = (index << 3) | code;
    taken[d] = (kActiveCodes >> code) & 1u;
    active += taken[d];
    keys[d] = word & kTleKeyMask;
  }
  out.keys[row] = interleaveTaken<typename Shape::InterleaveParts>(keys, taken);
  out.slots[row] = index | (active << KeyedRows::kActiveShift);
}

#if defined(__x86_64__)

// The interleaved key of a shape in 32-bit lanes where it fits, else in 64-bit lanes.
template <class Shape>
using RowKeyLanes = std::conditional_t<Shape::kDims * Shape::InterleaveParts::kBits <= 32, U32x8, U64x4>;

// Keys the first rows of a block, a whole number of lanes; returns how many it keyed. The
// lanes follow keyRow step by step.
template <class Shape>
[[gnu::target("avx2")]] std::int32_t keyRowsAvx2(const BlockWords<Shape>& words, std::int32_t n, KeyedRows& out) {
  using Lanes = RowKeyLanes<Shape>;
  using Parts = typename Shape::InterleaveParts;
  constexpr std::int32_t kLanes = sizeof(Lanes) / sizeof(Lanes{}[0]);
  using Narrow = std::conditional_t<kLanes == 8, U32x8, U32x4>;
  std::int32_t row = 0;
  for (; row + kLanes <= n; row += kLanes) {
    Lanes index{};
    Lanes active{};
    std::array<Lanes, Parts::kParts> groups{};
    for (unsigned d = 0; d < Shape::kDims; ++d) {
      Narrow narrow;
      std::memcpy(&narrow, &words[d][row], sizeof(narrow));
      const Lanes word = __builtin_convertvector(narrow, Lanes);
      const Lanes code = word >> kTleCodeShift;
      index = (index << 3) | code;
      const Lanes taken = ((Lanes{} + kActiveCodes) >> code) & 1;
      active += taken;
      const Lanes key = word & kTleKeyMask;
      for (std::size_t j = 0; j < Parts::kParts; ++j) {
        groups[j] = (groups[j] << (-taken & Parts::kWidths[j])) |
                    ((key >> Parts::below(j)) & ((1u << Parts::kWidths[j]) - 1));
      }
    }
    Lanes key{};
    for (std::size_t j = 0; j < Parts::kParts; ++j) key |= groups[j] << (active * Parts::below(j));
    if constexpr (kLanes == 4) {
      std::memcpy(&out.keys[row], &key, sizeof(key));
    } else {
      const U64x4 wide[2] = {__builtin_convertvector(__builtin_shufflevector(key, key, 0, 1, 2, 3), U64x4),
                             __builtin_convertvector(__builtin_shufflevector(key, key, 4, 5, 6, 7), U64x4)};
      std::memcpy(&out.keys[row], wide, sizeof(wide));
    }
    const Narrow slots = __builtin_convertvector(index | (active << KeyedRows::kActiveShift), Narrow);
    std::memcpy(&out.slots[row], &slots, sizeof(slots));
  }
  return row;
}

#endif

// hot: keys the first n rows of a block.
template <class Shape>
inline void keyRows(const BlockWords<Shape>& words, std::int32_t n, KeyedRows& out) {
  std::int32_t row = 0;
#if defined(__x86_64__)
  if (hasAvx2()) row = keyRowsAvx2<Shape>(words, n, out);
#endif
  for (; row < n; ++row) keyRow<Shape>(words, row, out);
}

}  // namespace keldrix::core::detail
