#pragma once

// What a configuration's trie looks like to the generic build, writer and reader: its wire,
// root node type, bin keys and level paths. The multi-dimensional tries also say how a row's
// active keys join into one interleaved key.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/BinKeyLanes.hpp"
#include "common/BitCodec.hpp"
#include "common/Config.hpp"
#include "trie/ShapeCode.hpp"
#include "trie/TriePath.hpp"

namespace keldrix::core::detail {

// True when every level of `path` from `level` down has a node (`Node` on `level`, its child
// type below) with a slot for every value of the level's key slice. Slots are indexed by the
// slice unchecked, so each shape asserts this of its paths.
template <class Node>
constexpr bool slicesFitSlots(const LevelPath& path, unsigned level = 0) {
  if (level >= path.depth) return true;
  if ((std::size_t{1} << path.slices[level].width) > Node::kSlots) return false;
  if constexpr (HasChildren<Node>) {
    return slicesFitSlots<typename Node::Child>(path, level + 1);
  } else {
    return level + 1 == path.depth;
  }
}

// The key bits a path consumes, all its slices together.
constexpr unsigned pathBits(const LevelPath& path) {
  unsigned bits = 0;
  for (unsigned level = 0; level < path.depth; ++level) bits += path.slices[level].width;
  return bits;
}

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
  // The root takes the 3-bit TLE codes of every dimension; each path fits the nodes below it.
  static_assert((std::size_t{1} << (3 * Dims)) <= RootNode::kSlots, "a root slot for every TLE index");
  static_assert((slicesFitSlots<typename RootNode::Child>(Paths) && ...), "a key slice wider than its node");
  static constexpr unsigned kDims = Dims;
  static constexpr common::ConfigWire kWire = Wire;
  using Root = RootNode;
  static constexpr std::array<LevelPath, Dims + 1> kPaths{LevelPath{}, Paths...};
  // The single-row insertion refuses a one-active key beyond the slots of a one-level path; a
  // longer path, or a shape that says otherwise, masks it to the slices of its levels.
  static constexpr bool kRefusesWideSingleKey = kPaths[1].depth == 1;
  // Whether the payload reader logs a missing end marker once more, after the marker check.
  static constexpr bool kReportsMissingEndMarker = false;
  // Whether a build logs arrays of unequal lengths before refusing them.
  static constexpr bool kLogsUnequalLengths = false;
  // The path for a active values consumes exactly their a interleaved keys.
  static_assert([] {
    for (unsigned active = 1; active <= Dims; ++active) {
      if (pathBits(kPaths[active]) != active * (Keys::kMagnitudeBits + Keys::kPrecisionBits)) return false;
    }
    return true;
  }(), "each path consumes the whole interleaved key");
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
  static_assert(slicesFitSlots<RootNode>(Path), "a key slice wider than its node");
  static constexpr unsigned kDims = 1;
  static constexpr common::ConfigWire kWire = Wire;
  using Root = RootNode;
  static constexpr unsigned kPrecisionBits = PrecisionBits;
  static constexpr LevelPath kPath = Path;
  static_assert(pathBits(Path) == 2 + kOneDimensionalClassBits + PrecisionBits, "the path consumes the whole key");
  // Whether the payload reader logs a missing end marker once more, after the marker check.
  static constexpr bool kReportsMissingEndMarker = false;
  // A key is sign, below-one, magnitude class and precision bits.
  static constexpr common::ConfigParams kParams{Wire,
                                                1,
                                                static_cast<std::uint8_t>(2 + kOneDimensionalClassBits + PrecisionBits),
                                                8,
                                                static_cast<std::uint8_t>(kOneDimensionalClassBits),
                                                static_cast<std::uint8_t>(PrecisionBits)};
};

}  // namespace keldrix::core::detail
