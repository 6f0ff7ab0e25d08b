#pragma once

// The counting loops of every build. Each keys a block of rows first, four values at a time
// where the processor can, and counts the block after. A multi-dimensional build converts
// its rows to binary64 by a short loop typed by the arrays' element types; one untyped loop
// per configuration then keys and counts them, so the build compiles its counting once
// whatever the number of element-type combinations. The key mode is a template argument,
// so the key computation has no branch on it.
//
// While a trie that can outgrow the second-level cache counts one row, the nodes of rows a
// few ahead are prefetched, the deeper levels for the nearer rows, so that every pointer a
// prefetch follows has already arrived.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "common/BinKeyLanes.hpp"
#include "common/Classification.hpp"
#include "schema/SizeCap.hpp"
#include "schema/TriePath.hpp"

namespace keldrix::core::detail {

inline constexpr std::int32_t kBlockRows = 512;

// Rows ahead of the one being counted whose nodes are prefetched, per level.
inline constexpr std::int32_t kPrefetchStride = 8;

// Converts the rows of `columns` to binary64 block by block, row after row, and hands each
// block to `count`, which returns the in-block index of the row that stopped the build, or
// -1. Returns the stopping row, or -1 when every row was counted.
template <std::size_t Dims, class Count, class... T>
std::int32_t countInBlocks(std::int32_t rows, Count&& count, const T*... columns) {
  static_assert(sizeof...(T) == Dims);
  std::array<double, kBlockRows * Dims> values;
  for (std::int32_t start = 0; start < rows; start += kBlockRows) {
    const std::int32_t n = std::min(kBlockRows, rows - start);
    for (std::int32_t row = 0; row < n; ++row) {
      std::size_t d = 0;
      ((values[static_cast<std::size_t>(row) * Dims + d++] = static_cast<double>(columns[start + row])), ...);
    }
    const std::int32_t stop = count(values.data(), n);
    if (stop >= 0) return start + stop;
  }
  return -1;
}

// The depth of the longest path below a trie's root.
template <class Shape>
constexpr unsigned deepestPath() {
  if constexpr (Shape::kDims == 1) {
    return Shape::kPath.depth;
  } else {
    unsigned deepest = 0;
    for (const LevelPath& path : Shape::kPaths) deepest = std::max<unsigned>(deepest, path.depth);
    return deepest;
  }
}

// The node bytes of a full tree of `Levels` levels from `Node` down.
template <class Node, unsigned Levels>
constexpr std::uint64_t fullTreeBytes() {
  if constexpr (Levels <= 1 || !HasChildren<Node>) {
    return sizeof(Node);
  } else {
    return sizeof(Node) + Node::kSlots * fullTreeBytes<typename Node::Child, Levels - 1>();
  }
}

// The levels of a trie, root included: a 1-D root is the top of its path; a multi-dimensional
// root stands above its paths.
template <class Shape>
constexpr unsigned kTreeLevels = deepestPath<Shape>() + (Shape::kDims == 1 ? 0 : 1);

template <class Shape>
constexpr bool kPrefetchNodes = fullTreeBytes<typename Shape::Root, kTreeLevels<Shape>>() > (std::uint64_t{1} << 20);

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
// the row (Depth - L) strides ahead.
template <unsigned Depth, class Prefetch>
[[gnu::always_inline]] inline void prefetchAhead(std::int32_t i, std::int32_t n, Prefetch&& prefetch) {
  [&]<unsigned... L>(std::integer_sequence<unsigned, L...>) {
    constexpr std::int32_t kAhead[] = {static_cast<std::int32_t>(kPrefetchStride * (Depth - L))...};
    ((i + kAhead[L] < n ? prefetch.template operator()<L>(i + kAhead[L]) : void()), ...);
  }(std::make_integer_sequence<unsigned, Depth>{});
}

// The values of a 1-D block as binary64: a double array in place, any other converted.
template <class T>
inline const double* blockAsDoubles(const T* values, std::int32_t n, std::array<double, kBlockRows>& converted) {
  if constexpr (std::is_same_v<T, double>) {
    return values;
  } else {
    for (std::int32_t i = 0; i < n; ++i) converted[i] = static_cast<double>(values[i]);
    return converted.data();
  }
}

// Counts 1-D values: specials in their counters, every other value on the trie's one path.
// Each block is keyed first, four values at a time where the processor can, then counted in
// value order. Returns the index of the value after which the byte total passed `Cap`,
// or -1. A 1-D loop has four element types only, so it reads its array directly.
template <class Shape, bool DefaultMode, std::uint64_t Cap, class T>
[[gnu::noinline]] std::int32_t countValues(typename Shape::Root& root, const T* values, std::int32_t n,
                                           SpecialCounts& counts, std::uint64_t& bytes) {
  std::array<double, kBlockRows> converted;
  std::array<std::uint32_t, kBlockRows> keys;
  for (std::int32_t start = 0; start < n; start += kBlockRows) {
    const std::int32_t block = std::min(kBlockRows, n - start);
    const double* doubles = blockAsDoubles(values + start, block, converted);
    keyBlock<OneDimensionalKeying<Shape::kPrecisionBits, DefaultMode>>(doubles, block, keys.data());
    for (std::int32_t i = 0; i < block; ++i) {
      if constexpr (kPrefetchNodes<Shape>) {
        // The root is level 0 of a 1-D path and stays in cache; its children are prefetched.
        prefetchAhead<deepestPath<Shape>() - 1>(
            i, block, [&]<unsigned L>(std::int32_t ahead) __attribute__((always_inline)) {
              if (keys[ahead] != kSpecialKey) prefetchLevel<Shape, 1, 0, L + 1>(root, keys[ahead]);
            });
      }
      if (keys[i] == kSpecialKey) {
        isSpecialCase(std::bit_cast<std::uint64_t>(doubles[i]), counts);
        continue;
      }
      // hot: one line per level
      countKey<Shape, Counting::LastLevel, 1, 0>(root, keys[i], bytes);
      if (bytes > Cap) return start + i;
    }
  }
  return -1;
}

// A multi-dimensional row, keyed: the interleaved key of its active values, its TLE index and
// the number of its active values.
struct KeyedRow {
  std::uint64_t key;
  std::uint32_t index;
  std::uint32_t active;
};

// The keyed row of a row's values, given the key of every one of them.
template <class Shape>
inline KeyedRow keyRow(const double* values, const std::uint32_t* valueKeys) {
  std::array<std::uint32_t, Shape::kDims> keys;
  std::uint32_t index = 0;
  std::uint32_t active = 0;
  for (unsigned d = 0; d < Shape::kDims; ++d) {
    const std::uint32_t code = tleCode64(std::bit_cast<std::uint64_t>(values[d]));
    index = (index << 3) | code;
    if (isActiveCode(code)) keys[active++] = valueKeys[d];
  }
  return {Shape::combine(keys.data(), active), index, active};
}

// Counts the special values of a row from its TLE index (every zero as +0).
template <class Shape>
inline void countRowSpecials(std::uint32_t index, SpecialCounts& counts) {
  for (unsigned d = 0; d < Shape::kDims; ++d, index >>= 3) {
    if (!isActiveCode(index & 7u)) countSpecialCode(index & 7u, counts);
  }
}

// Prefetches the node of path level `Target` below the root slot of a keyed row.
template <class Shape, unsigned Target>
[[gnu::always_inline]] inline void prefetchTleLevel(const typename Shape::Root& root, const KeyedRow& row) {
  const auto* child = root.children[row.index].get();
  if (child == nullptr) return;
  [&]<unsigned... A>(std::integer_sequence<unsigned, A...>) {
    ((row.active == A + 1 ? prefetchLevel<Shape, A + 1, 0, Target>(*child, row.key) : void()), ...);
  }(std::make_integer_sequence<unsigned, Shape::kDims>{});
}

// Counts a block of multi-dimensional rows: each row's specials in their counters and the row
// under the root slot of its TLE index, its interleaved key descending one level per active
// value. Returns the index of the row after which the byte total passed the cap, or -1.
template <class Shape, bool DefaultMode>
[[gnu::noinline]] std::int32_t countRows(typename Shape::Root& root, const double* values, std::int32_t n,
                                         SpecialCounts& counts, std::uint64_t& bytes) {
  std::array<std::uint32_t, kBlockRows * Shape::kDims> valueKeys;
  keyBlock<typename Shape::template Keying<DefaultMode>>(values, n * Shape::kDims, valueKeys.data());
  std::array<KeyedRow, kBlockRows> rows;
  for (std::int32_t i = 0; i < n; ++i) {
    rows[i] = keyRow<Shape>(values + i * Shape::kDims, valueKeys.data() + i * Shape::kDims);
  }
  for (std::int32_t i = 0; i < n; ++i) {
    if constexpr (kPrefetchNodes<Shape>) {
      prefetchAhead<deepestPath<Shape>()>(
          i, n, [&]<unsigned L>(std::int32_t ahead) __attribute__((always_inline)) {
            prefetchTleLevel<Shape, L>(root, rows[ahead]);
          });
    }
    countRowSpecials<Shape>(rows[i].index, counts);
    // hot: one root slot and one line per level
    countTleRow<Shape, Counting::LastLevel>(root, rows[i].key, rows[i].index, rows[i].active, bytes);
    if (bytes > kTrieSizeCap) return i;
  }
  return -1;
}

}  // namespace keldrix::core::detail
