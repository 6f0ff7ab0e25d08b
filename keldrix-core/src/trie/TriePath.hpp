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
#include "trie/TrieNode.hpp"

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

// The bits of a root slot: a TLE root's slot holds the 3-bit class of every dimension; a 1-D
// root is level 0 of its one path.
template <class Shape>
constexpr unsigned rootSlotBits() {
  if constexpr (Shape::kDims == 1) {
    return Shape::kPath.slices[0].width;
  } else {
    return static_cast<unsigned>(std::bit_width(Shape::Root::kSlots - 1));
  }
}

// Calls visit.template operator()<Active>() with a number of active dimensions known only at
// run time, 1 to the shape's dimensions; nothing for any other number.
template <class Shape, class Visit>
inline void withActivePath(unsigned active, Visit&& visit) {
  [&]<unsigned... A>(std::integer_sequence<unsigned, A...>) {
    ((active == A + 1 ? visit.template operator()<A + 1>() : void()), ...);
  }(std::make_integer_sequence<unsigned, Shape::kDims>{});
}

// The one dispatch on a root slot: calls visit.template operator()<Active, Level>() with the
// path below the slot, selected by its number of active dimensions, and the level of that
// path on which the slot's child lies. A 1-D root is level 0 of its one path, so its child
// lies on level 1; a TLE root stands above the path of the slot's active dimensions, so its
// child lies on level 0, and a TLE slot without active dimensions has none: nothing is called.
template <class Shape, class Visit>
inline void withSlotPath(std::size_t slot, Visit&& visit) {
  if constexpr (Shape::kDims == 1) {
    visit.template operator()<1, 1>();
  } else {
    const auto active =
        static_cast<unsigned>(std::popcount(activeMask(static_cast<std::uint32_t>(slot), Shape::kDims)));
    withActivePath<Shape>(active, [&]<unsigned Active>() { visit.template operator()<Active, 0>(); });
  }
}

// The node on level `Level` of a path whose level 0 is `Top`.
template <class Top, unsigned Level>
struct PathNode {
  using type = typename PathNode<typename Top::Child, Level - 1>::type;
};

template <class Top>
struct PathNode<Top, 0> {
  using type = Top;
};

// How a key is counted below the root: on every level (the single-row insertions), or on
// the last level only (the bulk builds, which sum the levels above once the rows are in, so
// that a row touches one line per level, and set the last level's presence bits then too).
enum class Counting { EveryLevel, LastLevel };

// A node made zero-filled: cut from the build's arena, or without one an allocation of its own.
template <class Node>
std::unique_ptr<Node> makeNode(NodeArena* arena) {
  return std::unique_ptr<Node>(arena != nullptr ? new (*arena) Node() : new Node());
}

// The child under `slot`, made and charged to the byte total when missing. A slot's presence
// bit is set when its child is made.
template <class Node>
inline typename Node::Child& childOf(Node& node, std::size_t slot, std::uint64_t& bytes, NodeArena* arena) {
  using Child = typename Node::Child;
  auto& child = node.children[slot];
  if (!child) [[unlikely]] {
    node.presence.set(slot);
    child = makeNode<Child>(arena);
    bytes += sizeof(Child);
  }
  return *child;
}

// hot: counts one key on its path from `node` (at `Level`) down, making the missing nodes of
// the path. The path is known at compile time, so every slice is a constant shift and mask.
// Counting on every level, a last-level slot's presence bit is set when its count becomes
// non-zero; below the last level nothing is made.
template <class Shape, Counting How, unsigned Active, unsigned Level, class Node>
inline void countKey(Node& node, std::uint64_t key, std::uint64_t& bytes, NodeArena* arena) {
  constexpr LevelPath kPath = pathOf<Shape, Active>();
  const std::size_t slot = kPath.slot(key, Level);
  if constexpr (Level + 1 < kPath.depth) {
    static_assert(HasChildren<Node>, "a level above the last of its path has children");
    if constexpr (How == Counting::EveryLevel) node.counts[slot] += 1;
    countKey<Shape, How, Active, Level + 1>(childOf(node, slot, bytes, arena), key, bytes, arena);
  } else if constexpr (How == Counting::EveryLevel && HasPresence<Node>) {
    if (node.counts[slot]++ == 0) node.presence.set(slot);
  } else {
    node.counts[slot] += 1;
  }
}

// After a bulk build: sets every count above the last level of a path to the sum of its
// child's counts and the last level's presence bits to its non-zero counts, and returns the
// sum of the node's own counts.
template <class Shape, unsigned Active, unsigned Level, class Node>
std::uint64_t sumPathCounts(Node& node) {
  constexpr LevelPath kPath = pathOf<Shape, Active>();
  if constexpr (Level + 1 < kPath.depth) {
    std::uint64_t total = 0;
    forEachChildAhead(node, [&](std::size_t slot) {
      node.counts[slot] = static_cast<std::uint32_t>(sumPathCounts<Shape, Active, Level + 1>(*node.children[slot]));
      total += node.counts[slot];
    });
    return total;
  } else {
    if constexpr (HasPresence<Node>) node.presence.words() = presenceOfCounts(node.counts);
    return countSum(node);
  }
}

// The multi-dimensional form: the root's presence bits from its counts, and the subtree of
// every root slot with active dimensions.
template <class Shape>
void sumTleCounts(typename Shape::Root& root) {
  root.presence.words() = presenceOfCounts(root.counts);
  forEachChildAhead(root, [&](std::size_t slot) {
    auto* child = root.children[slot].get();
    if (child == nullptr) return;
    withSlotPath<Shape>(slot, [&]<unsigned Active, unsigned Level>() { sumPathCounts<Shape, Active, Level>(*child); });
  });
}

// Sums the levels of a tree counted on its last level only.
template <class Shape>
void sumCountedTree(typename Shape::Root& root) {
  if constexpr (Shape::kDims == 1) {
    sumPathCounts<Shape, 1, 0>(root);
  } else {
    sumTleCounts<Shape>(root);
  }
}

// hot: counts one row of a multi-dimensional trie in the root slot of its TLE index; only a
// row with active dimensions descends, along the path for their number. Counting on the last
// level only, the root's presence bits are left to sumTleCounts.
template <class Shape, Counting How>
inline void countTleRow(typename Shape::Root& root, std::uint64_t key, std::uint32_t index, unsigned active,
                        std::uint64_t& bytes, NodeArena* arena) {
  if constexpr (How == Counting::EveryLevel) root.presence.set(index);
  root.counts[index] += 1;
  if (active == 0) return;
  auto& child = childOf(root, index, bytes, arena);
  withActivePath<Shape>(active, [&]<unsigned Active>() { countKey<Shape, How, Active, 0>(child, key, bytes, arena); });
}

// The checked single-row insertion behind the named insert functions: a TLE index beyond
// the root is a range error; a mask outside the dimensions' range counts the root slot only.
// Where the shape refuses a wide one-active key, the range error comes once the root slot is
// counted and its level-0 node made, as the check of that node's slot would raise it.
template <class Shape>
void insertTleRowChecked(typename Shape::Root& root, std::uint64_t key, std::uint32_t index, int mask,
                         std::uint64_t& bytes) {
  if (index >= Shape::Root::kSlots) throw std::out_of_range("TLE index beyond the root's slots");
  const bool validMask = mask >= 0 && mask < (1 << Shape::kDims);
  const unsigned active = validMask ? static_cast<unsigned>(std::popcount(static_cast<unsigned>(mask))) : 0u;
  if constexpr (Shape::kRefusesWideSingleKey) {
    if (active == 1 && (key >> Shape::kPaths[1].slices[0].width) != 0) {
      countTleRow<Shape, Counting::EveryLevel>(root, key, index, 0, bytes, nullptr);
      childOf(root, index, bytes, nullptr);
      throw std::out_of_range("One-dimension key beyond the slots of its level");
    }
  }
  countTleRow<Shape, Counting::EveryLevel>(root, key, index, active, bytes, nullptr);
}

}  // namespace keldrix::core::detail
