#pragma once

// How a key descends a trie: a path is the list of key slices, most significant first, that
// select a slot on each level; the last slice's level holds the bin counts. A multi-
// dimensional trie has one path per number of active dimensions below its TLE root.

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>

#include "common/Classification.hpp"
#include "schema/TrieNode.hpp"

namespace keldrix::core::detail {

inline constexpr std::size_t kMaxLevels = 5;

struct LevelSlice {
  std::uint8_t shift = 0;
  std::uint8_t width = 0;
};

struct LevelPath {
  std::uint8_t depth = 0;
  std::array<LevelSlice, kMaxLevels> slices{};

  constexpr std::size_t slot(std::uint64_t key, unsigned level) const {
    const LevelSlice slice = slices[level];
    return static_cast<std::size_t>((key >> slice.shift) & ((std::uint64_t{1} << slice.width) - 1));
  }
};

// The path whose levels take the given slice widths, top level first.
constexpr LevelPath slicePath(std::initializer_list<std::uint8_t> widths) {
  LevelPath path;
  unsigned shift = 0;
  for (std::uint8_t width : widths) shift += width;
  for (std::uint8_t width : widths) {
    shift -= width;
    path.slices[path.depth++] = {static_cast<std::uint8_t>(shift), width};
  }
  return path;
}

// The path of a trie below its root for `Active` active dimensions; a 1-D trie has one path.
template <class Shape, unsigned Active>
constexpr const LevelPath& pathOf() {
  if constexpr (Shape::kDims == 1) {
    return Shape::kPath;
  } else {
    return Shape::kPaths[Active];
  }
}

// Counts one key on its path from `node` (at `Level`) down, every level's count included,
// creating the missing nodes of the path and charging them to the byte total. The path is known at compile time, so
// every slice is a constant shift and mask. A slot's presence bit is set exactly when its
// count becomes non-zero; below the last level of the path nothing is created.
template <class Shape, unsigned Active, unsigned Level, class Node>
inline void countPath(Node& node, std::uint64_t key, std::uint64_t& bytes) {
  constexpr LevelPath kPath = pathOf<Shape, Active>();
  constexpr LevelSlice kSlice = kPath.slices[Level];
  const auto slot = static_cast<std::size_t>((key >> kSlice.shift) & ((std::uint64_t{1} << kSlice.width) - 1));
  const bool first = node.counts[slot]++ == 0;
  if constexpr (Level + 1 < kPath.depth) {
    static_assert(HasChildren<Node>, "a level above the last of its path has children");
    using Child = typename Node::Child;
    auto& child = node.children[slot];
    if (!child) {
      node.presence.set(slot);
      child = std::make_unique<Child>();
      bytes += sizeof(Child);
    }
    countPath<Shape, Active, Level + 1>(*child, key, bytes);
  } else if constexpr (HasPresence<Node>) {
    if (first) node.presence.set(slot);
  } else {
    static_cast<void>(first);
  }
}

// hot: the bulk builds' descent. Creates the missing nodes of the key's path and counts the
// key at the last level only, so that a row touches one line per level; the counts above
// the last level are summed from their children once the rows are in (sumPathCounts).
template <class Shape, unsigned Active, unsigned Level, class Node>
inline void countOnLastLevel(Node& node, std::uint64_t key, std::uint64_t& bytes) {
  constexpr LevelPath kPath = pathOf<Shape, Active>();
  const std::size_t slot = kPath.slot(key, Level);
  if constexpr (Level + 1 < kPath.depth) {
    using Child = typename Node::Child;
    auto& child = node.children[slot];
    if (!child) {
      node.presence.set(slot);
      child = std::make_unique<Child>();
      bytes += sizeof(Child);
    }
    countOnLastLevel<Shape, Active, Level + 1>(*child, key, bytes);
  } else if (node.counts[slot]++ == 0) {
    if constexpr (HasPresence<Node>) node.presence.set(slot);
  }
}

// Sets every count above the last level of a path to the sum of its child's counts, and
// returns the sum of the node's own counts.
template <class Shape, unsigned Active, unsigned Level, class Node>
std::uint64_t sumPathCounts(Node& node) {
  constexpr LevelPath kPath = pathOf<Shape, Active>();
  if constexpr (Level + 1 < kPath.depth) {
    std::uint64_t total = 0;
    forEachSetBit(node.presence.words(), [&](std::size_t slot) {
      node.counts[slot] = static_cast<std::uint32_t>(sumPathCounts<Shape, Active, Level + 1>(*node.children[slot]));
      total += node.counts[slot];
    });
    return total;
  } else {
    return countSum(node);
  }
}

// The multi-dimensional form: the subtree of every root slot with active dimensions.
template <class Shape>
void sumTleCounts(typename Shape::Root& root) {
  forEachSetBit(root.presence.words(), [&](std::size_t slot) {
    auto* child = root.children[slot].get();
    if (child == nullptr) return;
    const auto active = static_cast<unsigned>(std::popcount(activeMask(static_cast<std::uint32_t>(slot), Shape::kDims)));
    [&]<unsigned... A>(std::integer_sequence<unsigned, A...>) {
      ((active == A + 1 ? static_cast<void>(sumPathCounts<Shape, A + 1, 0>(*child)) : void()), ...);
    }(std::make_integer_sequence<unsigned, Shape::kDims>{});
  });
}

// How a row is counted below the root: on every level (the single-row insertions), or on the
// last level only (the bulk builds, which sum the levels above once the rows are in).
enum class Counting { EveryLevel, LastLevel };

// hot: counts one row of a multi-dimensional trie in the root slot of its TLE index; only a
// row with active dimensions descends, along the path for their number.
template <class Shape, Counting How>
inline void countTleRow(typename Shape::Root& root, std::uint64_t key, std::uint32_t index, unsigned active,
                        std::uint64_t& bytes) {
  root.presence.set(index);
  root.counts[index] += 1;
  if (active == 0) return;
  using Level0 = typename Shape::Root::Child;
  auto& child = root.children[index];
  if (!child) {
    child = std::make_unique<Level0>();
    bytes += sizeof(Level0);
  }
  [&]<unsigned... A>(std::integer_sequence<unsigned, A...>) {
    const auto descend = [&]<unsigned Active>() {
      if constexpr (How == Counting::EveryLevel) {
        countPath<Shape, Active, 0>(*child, key, bytes);
      } else {
        countOnLastLevel<Shape, Active, 0>(*child, key, bytes);
      }
    };
    ((active == A + 1 ? descend.template operator()<A + 1>() : void()), ...);
  }(std::make_integer_sequence<unsigned, Shape::kDims>{});
}

// The checked single-row insertion behind the named insert functions: a TLE index beyond
// the root is a range error; a mask outside the dimensions' range counts the root slot only.
template <class Shape>
void insertTleRowChecked(typename Shape::Root& root, std::uint64_t key, std::uint32_t index, int mask,
                         std::uint64_t& bytes) {
  if (index >= Shape::Root::kSlots) throw std::out_of_range("TLE index beyond the root's slots");
  const bool validMask = mask >= 0 && mask < (1 << Shape::kDims);
  const unsigned active = validMask ? static_cast<unsigned>(std::popcount(static_cast<unsigned>(mask))) : 0u;
  countTleRow<Shape, Counting::EveryLevel>(root, key, index, active, bytes);
}

}  // namespace keldrix::core::detail
