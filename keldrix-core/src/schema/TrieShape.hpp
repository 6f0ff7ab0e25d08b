#pragma once

// What a configuration's trie looks like to the generic build, writer and reader: its wire,
// root node type, bin keys and level paths. The multi-dimensional tries also say how a row's
// active keys join into one interleaved key.

#include <array>
#include <cstdint>

#include "common/BinKeyLanes.hpp"
#include "common/BitCodec.hpp"
#include "common/Config.hpp"
#include "schema/ShapeCode.hpp"
#include "schema/TriePath.hpp"

namespace keldrix::core::detail {

// The keys of a multi-dimensional configuration: `Halves` gives a key's magnitude class
// and precision bits, `Parts` how the keys of a row interleave (by default all classes, then
// all precision bits). `NodeWidth` is the node width the configuration reports.
template <class Halves, unsigned NodeWidth, class Parts = Halves>
struct MultiDimensionalKeys {
  using KeyHalves = Halves;
  using InterleaveParts = Parts;
  static constexpr unsigned kMagnitudeBits = Halves::kHighBits;
  static constexpr unsigned kPrecisionBits = Halves::kLowBits;
  static constexpr unsigned kNodeWidth = NodeWidth;
  template <bool DefaultMode>
  using Keying = TleKeying<kMagnitudeBits, kPrecisionBits, DefaultMode>;
};

using PreciseKeys = MultiDimensionalKeys<PreciseHalves, 10>;  // 10-bit keys: 4-bit class, 6 precision bits
using FastKeys = MultiDimensionalKeys<FastHalves, 8>;         // 8-bit keys: 3-bit class, 5 precision bits

// The shape of a multi-dimensional trie: its dimensions, wire, root node type, keys, and the
// level path below the root for one, two, ... active dimensions.
template <unsigned Dims, common::ConfigWire Wire, class RootNode, class Keys, LevelPath... Paths>
struct TleTrieShape : Keys {
  static_assert(sizeof...(Paths) == Dims);
  static constexpr unsigned kDims = Dims;
  static constexpr common::ConfigWire kWire = Wire;
  using Root = RootNode;
  static constexpr std::array<LevelPath, Dims + 1> kPaths{LevelPath{}, Paths...};
  // The single-row insertion refuses a one-active key beyond the slots of a one-level path; a
  // longer path, or a shape that says otherwise, masks it to the slices of its levels.
  static constexpr bool kRefusesWideSingleKey = kPaths[1].depth == 1;
  // A key is sign and below-one (carried by the TLE code), magnitude class and precision.
  static constexpr common::ConfigParams kParams{Wire,
                                                static_cast<std::uint8_t>(Dims),
                                                static_cast<std::uint8_t>(2 + Keys::kMagnitudeBits + Keys::kPrecisionBits),
                                                static_cast<std::uint8_t>(Keys::kNodeWidth),
                                                static_cast<std::uint8_t>(Keys::kMagnitudeBits),
                                                static_cast<std::uint8_t>(Keys::kPrecisionBits)};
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
  // A key is sign, below-one, magnitude class and precision bits.
  static constexpr common::ConfigParams kParams{Wire,
                                                1,
                                                static_cast<std::uint8_t>(2 + kOneDimensionalClassBits + PrecisionBits),
                                                8,
                                                static_cast<std::uint8_t>(kOneDimensionalClassBits),
                                                static_cast<std::uint8_t>(PrecisionBits)};
};

}  // namespace keldrix::core::detail
