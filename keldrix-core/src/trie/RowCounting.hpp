#pragma once

// The counting loops of every build. Each keys a block of rows first, several values at a time
// where the processor can (four 1-D values, eight multi-dimensional ones), and counts the block
// after. A multi-dimensional build reads its columns block by block as binary64, each through a
// conversion chosen once by its element type, so one untyped loop per configuration keys and
// counts the rows whatever the element types. The key mode is a template argument, so the key
// computation has no branch on it.
//
// A multi-dimensional block is keyed column by column: each value's word holds its TLE code
// and key, so a row's TLE index, number of active values and interleaved key come from its
// words without a branch; the counting then only descends the trie.
//
// While a 1-D trie that can outgrow the second-level cache counts one value, the nodes of
// values a few ahead are prefetched, the deeper levels for the nearer values, so that every
// pointer a prefetch follows has already arrived. A multi-dimensional tree, once its nodes
// pass kPrefetchTreeBytes, has the paths of its rows looked up ahead of their counts, one
// prefetched level at a time (PathLookahead); a smaller tree stays in cache, and there the
// lookups cost more than they save.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "common/BinKeyLanes.hpp"
#include "common/Classification.hpp"
#include "trie/RowKeying.hpp"
#include "trie/SizeCap.hpp"
#include "trie/TriePath.hpp"

namespace keldrix::core::detail {

// Values ahead of the one being counted whose nodes are prefetched, per level.
inline constexpr std::int32_t kPrefetchStride = 8;

// The node bytes past which a multi-dimensional tree's rows are looked up ahead (measured).
inline constexpr std::uint64_t kPrefetchTreeBytes = std::uint64_t{4} << 20;

// The node bytes of a full tree of `Levels` levels from `Node` down.
template <class Node, unsigned Levels>
constexpr std::uint64_t fullTreeBytes() {
  if constexpr (Levels <= 1 || !HasChildren<Node>) {
    return sizeof(Node);
  } else {
    return sizeof(Node) + Node::kSlots * fullTreeBytes<typename Node::Child, Levels - 1>();
  }
}

// A 1-D trie whose full tree outgrows the second-level cache is counted with prefetches.
template <class Shape>
constexpr bool kPrefetchNodes = fullTreeBytes<typename Shape::Root, Shape::kPath.depth>() > (std::uint64_t{1} << 20);

// The prefetch helpers are always inlined: a call of one, having no effect the compiler can
// see, would otherwise be dropped as dead code together with its prefetches.

// Prefetches the node of level `Target` on a key's path, as far as the path exists.
template <class Shape, unsigned Active, unsigned Level, unsigned Target, class Node>
[[gnu::always_inline]] inline void prefetchLevel(const Node& node, std::uint64_t key) {
  constexpr LevelPath kPath = pathOf<Shape, Active>();
  if constexpr (Target < kPath.depth) {
    const std::size_t slot = kPath.slot(key, Level);
    if constexpr (Level == Target && Level + 1 == kPath.depth) {
      __builtin_prefetch(&node.counts[slot], 1);
    } else if constexpr (Level == Target) {
      __builtin_prefetch(&node.children[slot], 0);
    } else if (const auto* child = node.children[slot].get()) {
      prefetchLevel<Shape, Active, Level + 1, Target>(*child, key);
    }
  }
}

// Calls prefetch(row ahead, level) for the levels 0 .. Depth - 1 below row i, level L for
// the row (Depth - L) strides ahead, where that row is one of 0 .. n - 1 (i may start below
// zero, to fill a pipeline).
template <unsigned Depth, class Prefetch>
[[gnu::always_inline]] inline void prefetchAhead(std::int32_t i, std::int32_t n, Prefetch&& prefetch) {
  [&]<unsigned... L>(std::integer_sequence<unsigned, L...>) {
    constexpr std::int32_t kAhead[] = {static_cast<std::int32_t>(kPrefetchStride * (Depth - L))...};
    ((static_cast<std::uint32_t>(i + kAhead[L]) < static_cast<std::uint32_t>(n)
          ? prefetch.template operator()<L>(i + kAhead[L])
          : void()),
     ...);
  }(std::make_integer_sequence<unsigned, Depth>{});
}

// The n values from `values` as binary64: a double array in place, any other converted into
// `converted`.
template <class T>
inline const double* blockAsDoubles(const T* values, std::int32_t n, double* converted) {
  if constexpr (std::is_same_v<T, double>) {
    return values;
  } else {
    for (std::int32_t i = 0; i < n; ++i) converted[i] = static_cast<double>(values[i]);
    return converted;
  }
}

// Counts 1-D values: specials in their counters, every other value on the trie's one path.
// Each block is keyed first, four values at a time where the processor can, then counted in
// value order. Returns the index of the value after which the byte total passed `Cap`,
// or -1. A 1-D loop has four element types only, so it reads its array directly.
template <class Shape, bool DefaultMode, std::uint64_t Cap, class T>
[[gnu::noinline]] std::int32_t countValues(typename Shape::Root& root, const T* values, std::int32_t n,
                                           SpecialCounts& counts, std::uint64_t& bytes, NodeArena& arena) {
  std::array<double, kBlockRows> converted;
  std::array<std::uint32_t, kBlockRows> keys;
  // The block start is 64-bit: stepped past a length near 2^31 it would overflow 32 bits.
  for (std::int64_t start = 0; start < n; start += kBlockRows) {
    const auto block = static_cast<std::int32_t>(std::min<std::int64_t>(kBlockRows, n - start));
    const double* doubles = blockAsDoubles(values + start, block, converted.data());
    keyBlock<OneDimensionalKeying<Shape::kPrecisionBits, DefaultMode>>(doubles, block, keys.data());
    for (std::int32_t i = 0; i < block; ++i) {
      if constexpr (kPrefetchNodes<Shape>) {
        // The root is level 0 of a 1-D path and stays in cache; its children are prefetched.
        prefetchAhead<Shape::kPath.depth - 1>(
            i, block, [&]<unsigned L>(std::int32_t ahead) __attribute__((always_inline)) {
              if (keys[ahead] != kSpecialKey) prefetchLevel<Shape, 1, 0, L + 1>(root, keys[ahead]);
            });
      }
      if (keys[i] == kSpecialKey) {
        isSpecialCase(std::bit_cast<std::uint64_t>(doubles[i]), counts);
        continue;
      }
      // hot: one line per level
      countKey<Shape, Counting::LastLevel, 1, 0>(root, keys[i], bytes, &arena);
      if (bytes > Cap) return static_cast<std::int32_t>(start + i);
    }
  }
  return -1;
}

// A column of a multi-dimensional build, read block by block as binary64 through the
// conversion of its element type.
struct ColumnBlocks {
  const void* values;
  const double* (*read)(const void* values, std::int32_t start, std::int32_t n, double* converted);
};

template <class T>
ColumnBlocks columnBlocks(const T* values) {
  return {values, [](const void* column, std::int32_t start, std::int32_t n, double* converted) {
            return blockAsDoubles(static_cast<const T*>(column) + start, n, converted);
          }};
}

// Counts the special values of a row from its TLE index (every zero as +0).
template <class Shape>
inline void countRowSpecials(std::uint32_t index, SpecialCounts& counts) {
  for (unsigned d = 0; d < Shape::kDims; ++d, index >>= 3) {
    if (!isActiveCode(index & 7u)) countSpecialCode(index & 7u, counts);
  }
}

// The paths of a block's rows looked up ahead of their counts, for rows with every value
// active: a row takes one step per level, kPrefetchStride rows apart, each step one load that
// the step before prefetched, so that its count finds its last-level node and counts line in
// cache. A step that finds no node ends the row's lookup; its count then descends as any.
template <class Shape>
class PathLookahead {
 public:
  static constexpr LevelPath kPath = Shape::kPaths[Shape::kDims];
  // Rows between a row's first step and its count.
  static constexpr std::int32_t kAhead = kPrefetchStride * kPath.depth;
  template <unsigned Level>
  using Node = typename PathNode<typename Shape::Root::Child, Level>::type;
  using LastNode = Node<kPath.depth - 1>;

  // Takes, for every level L, the step of row i + kPrefetchStride * (depth - L), where that
  // row is one of the block's n.
  [[gnu::always_inline]] void steps(typename Shape::Root& root, const KeyedRows& rows, std::int32_t i,
                                    std::int32_t n) {
    prefetchAhead<kPath.depth>(i, n, [&]<unsigned L>(std::int32_t row) __attribute__((always_inline)) {
      step<L>(root, rows, row);
    });
  }

  // The last-level node of row i's path as its steps found it, or null.
  LastNode* last(std::int32_t i) const { return static_cast<LastNode*>(reached_[i]); }

 private:
  template <unsigned Level>
  [[gnu::always_inline]] void step(typename Shape::Root& root, const KeyedRows& rows, std::int32_t row) {
    const std::uint64_t key = rows.keys[row];
    Node<Level>* node = nullptr;
    if constexpr (Level == 0) {
      if (slotActive(rows.slots[row]) == Shape::kDims) node = root.children[slotIndex(rows.slots[row])].get();
    } else if (auto* above = static_cast<Node<Level - 1>*>(reached_[row])) {
      const std::size_t slot = kPath.slot(key, Level - 1);
      node = above->children[slot].get();
      // The row's count will make the missing child and set its presence bit above.
      if (node == nullptr) __builtin_prefetch(&above->presence.words()[slot / 64], 1);
    }
    reached_[row] = node;
    if (node == nullptr) return;
    if constexpr (Level + 1 < kPath.depth) {
      __builtin_prefetch(&node->children[kPath.slot(key, Level)], 0);
    } else {
      __builtin_prefetch(&node->counts[kPath.slot(key, Level)], 1);
    }
  }

  std::array<void*, kBlockRows> reached_;
};

// Counts a block of keyed rows: each row's specials in their counters and the row under the
// root slot of its TLE index, its interleaved key descending one level per active value;
// with `Prefetch`, the paths of the rows ahead are looked up first (see PathLookahead).
// Returns the index of the row after which the byte total passed the cap, or -1.
template <class Shape, bool Prefetch>
std::int32_t countKeyedRows(typename Shape::Root& root, const KeyedRows& rows, std::int32_t n, SpecialCounts& counts,
                            std::uint64_t& bytes, NodeArena& arena) {
  using Lookahead = PathLookahead<Shape>;
  Lookahead lookahead;
  if constexpr (Prefetch) {
    for (std::int32_t i = -Lookahead::kAhead; i < 0; ++i) lookahead.steps(root, rows, i, n);
  }
  std::uint64_t total = bytes;  // a local, so that it stays in a register
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint32_t index = slotIndex(rows.slots[i]);
    if constexpr (Prefetch) {
      lookahead.steps(root, rows, i, n);
      // A path found whole makes no node: the byte total stands.
      if (auto* last = lookahead.last(i)) {
        root.counts[index] += 1;
        last->counts[Lookahead::kPath.slot(rows.keys[i], Lookahead::kPath.depth - 1)] += 1;
        continue;
      }
    }
    const std::uint32_t active = slotActive(rows.slots[i]);
    if (active != Shape::kDims) countRowSpecials<Shape>(index, counts);
    // hot: one root slot and one line per level
    countTleRow<Shape, Counting::LastLevel>(root, rows.keys[i], index, active, total, &arena);
    if (total > kTrieSizeCap) {
      bytes = total;
      return i;
    }
  }
  bytes = total;
  return -1;
}

// Counts multi-dimensional rows, column d of the rows in columns[d], block by block. Returns
// the row after which the byte total passed the cap, or -1 when every row was counted.
template <class Shape, bool DefaultMode>
[[gnu::noinline]] std::int32_t countRows(typename Shape::Root& root,
                                         const std::array<ColumnBlocks, Shape::kDims>& columns, std::int32_t rows,
                                         SpecialCounts& counts, std::uint64_t& bytes, NodeArena& arena) {
  std::array<std::array<double, kBlockRows>, Shape::kDims> converted;
  BlockWords<Shape> words;
  KeyedRows keyed;
  // The block start is 64-bit: stepped past a row count near 2^31 it would overflow 32 bits.
  for (std::int64_t start = 0; start < rows; start += kBlockRows) {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(kBlockRows, rows - start));
    for (unsigned d = 0; d < Shape::kDims; ++d) {
      const double* values =
          columns[d].read(columns[d].values, static_cast<std::int32_t>(start), n, converted[d].data());
      keyBlock<typename Shape::template Keying<DefaultMode>>(values, n, words[d].data());
    }
    keyRows<Shape>(words, n, keyed);
    const std::int32_t stop = bytes > kPrefetchTreeBytes
                                  ? countKeyedRows<Shape, true>(root, keyed, n, counts, bytes, arena)
                                  : countKeyedRows<Shape, false>(root, keyed, n, counts, bytes, arena);
    if (stop >= 0) return static_cast<std::int32_t>(start + stop);
  }
  return -1;
}

}  // namespace keldrix::core::detail
