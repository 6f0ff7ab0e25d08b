#pragma once

// What a configuration's trie looks like to the generic build, writer and reader: its wire,
// root node type, bin keys and level paths. The multi-dimensional tries also share how a
// row's active keys join into one interleaved key.

#include <array>
#include <cstdint>

#include "common/BinKeyLanes.hpp"
#include "common/BitCodec.hpp"
#include "common/Config.hpp"
#include "schema/TriePath.hpp"

namespace keldrix::core::detail {

// 10-bit keys (4-bit class, 6 precision bits), interleaved in all-high-then-all-low order.
struct PreciseKeys {
  template <bool DefaultMode>
  using Keying = MultiDimensionalKeying<4, 6, DefaultMode>;
  static std::uint64_t combine(const std::uint32_t* keys, unsigned active) {
    return interleave<PreciseHalves>(keys, active);
  }
};

// 8-bit keys (3-bit class, 5 precision bits), interleaved in all-high-then-all-low order.
struct FastKeys {
  template <bool DefaultMode>
  using Keying = MultiDimensionalKeying<3, 5, DefaultMode>;
  static std::uint64_t combine(const std::uint32_t* keys, unsigned active) {
    return interleave<FastHalves>(keys, active);
  }
};

// The shape of a multi-dimensional trie: its dimensions, wire, root node type, keys, and the
// level path below the root for one, two, ... active dimensions.
template <unsigned Dims, common::ConfigWire Wire, class RootNode, class Keys, LevelPath... Paths>
struct TleTrieShape : Keys {
  static_assert(sizeof...(Paths) == Dims);
  static constexpr unsigned kDims = Dims;
  static constexpr common::ConfigWire kWire = Wire;
  using Root = RootNode;
  static constexpr std::array<LevelPath, Dims + 1> kPaths{LevelPath{}, Paths...};
};

// The shape of a 1-D trie: its wire, root node type, the precision bits of its keys and its
// one level path.
template <common::ConfigWire Wire, class RootNode, unsigned PrecisionBits, LevelPath Path>
struct PathTrieShape {
  static constexpr unsigned kDims = 1;
  static constexpr common::ConfigWire kWire = Wire;
  using Root = RootNode;
  static constexpr unsigned kPrecisionBits = PrecisionBits;
  static constexpr LevelPath kPath = Path;
};

}  // namespace keldrix::core::detail
