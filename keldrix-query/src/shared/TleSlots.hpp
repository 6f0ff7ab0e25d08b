#pragma once

// What a TLE root slot says about each dimension of its rows: special or not, the class, and
// for an active dimension the 2-bit prefix (sign, below-one) that turns its 10-bit bin key
// into the 12-bit representation (prefix << 10) | key.

#include <array>
#include <cstdint>
#include <vector>

#include "common/Classification.hpp"

namespace keldrix::query::detail {

struct TleDimension {
  bool special = false;
  TLEValueType value_type = TLEValueType::NaN;
  std::uint32_t prefix = 0;

  // The 12-bit representation of an active dimension's bin key.
  std::uint32_t representation(std::uint32_t key) const noexcept { return (prefix << 10) | (key & 0x3FFu); }
};

struct TleSlotInfo {
  std::array<TleDimension, 4> dims{};  // dimension 0 is the one in the highest three index bits
  std::int32_t special_count = 0;
  bool has_nan = false;
};

// One entry per root slot of a trie of 2, 3 or 4 dimensions (8^dims entries).
std::vector<TleSlotInfo> buildTleSlotTable(std::uint32_t dims);

// The table of 2, 3 or 4 dimensions, built once per process.
const std::vector<TleSlotInfo>& tleSlotTable(std::uint32_t dims);

}  // namespace keldrix::query::detail
