#pragma once

// What the multi-dimensional tries share: their bin keys and how a row's active keys join
// into one interleaved key. A configuration's shape adds its dimensions, wire, root type and
// one level path per number of active dimensions.

#include <cstdint>

#include "common/BinKeys.hpp"
#include "common/BitCodec.hpp"

namespace keldrix::core::detail {

// 10-bit keys (4-bit class, 6 precision bits), interleaved in all-high-then-all-low order.
struct PreciseKeys {
  static std::uint32_t key(std::uint64_t bits, bool default_mode) { return createInternal10Bit(bits, default_mode); }
  static std::uint64_t combine(const std::uint32_t* keys, unsigned active) {
    return interleave<PreciseHalves>(keys, active);
  }
};

// 8-bit keys (3-bit class, 5 precision bits), interleaved in all-high-then-all-low order.
struct FastKeys {
  static std::uint32_t key(std::uint64_t bits, bool default_mode) { return createInternal8Bit(bits, default_mode); }
  static std::uint64_t combine(const std::uint32_t* keys, unsigned active) {
    return interleave<FastHalves>(keys, active);
  }
};

}  // namespace keldrix::core::detail
