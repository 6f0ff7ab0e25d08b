#pragma once

// One build for every configuration: typed row loops over the input arrays, the size cap,
// and the buffer (header, payload, patch of length and CRC).
//
// The element types are resolved once per call: the row loop is a generic lambda
// instantiated for every combination of the arrays' element types, so no row tests a type.
// Every value is converted to binary64 first (float widened, integers rounded to nearest).

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/BinKeys.hpp"
#include "common/BitCodec.hpp"
#include "common/Classification.hpp"
#include "common/FPHArray.hpp"
#include "common/Header.hpp"
#include "common/Logger.hpp"
#include "schema/SizeCap.hpp"
#include "schema/TriePath.hpp"
#include "serdes/TrieRecords.hpp"

namespace keldrix::core::detail {

// The node a named entry point was handed; a null root is a caller error.
template <class Node>
Node& requireNode(Node* node) {
  if (node == nullptr) throw std::invalid_argument("Trie node pointer is null");
  return *node;
}

template <class T>
inline std::uint64_t valueBits(T value) {
  return std::bit_cast<std::uint64_t>(static_cast<double>(value));
}

// Calls visit with the array's elements as a typed pointer.
template <class Visit>
decltype(auto) withTypedElements(const FPHArray& array, Visit&& visit) {
  if (array.length > 0 && array.values == nullptr) throw std::invalid_argument("FPHArray holds no data");
  switch (array.type) {
    case FPH_dtype::Double: return visit(static_cast<const double*>(array.values));
    case FPH_dtype::Float: return visit(static_cast<const float*>(array.values));
    case FPH_dtype::Int32: return visit(static_cast<const std::int32_t*>(array.values));
    case FPH_dtype::Int64: return visit(static_cast<const std::int64_t*>(array.values));
  }
  throw std::runtime_error("Unknown data type in FPHArray");
}

// Calls visit with every array's elements as typed pointers, in array order.
template <class Visit>
decltype(auto) withTypedColumns(Visit&& visit) {
  return visit();
}

template <class Visit, class... Rest>
decltype(auto) withTypedColumns(Visit&& visit, const FPHArray& first, const Rest&... rest) {
  return withTypedElements(first, [&](const auto* column) {
    return withTypedColumns([&](const auto*... others) { return visit(column, others...); }, rest...);
  });
}

// Rows are converted to binary64 patterns a block at a time by a short loop typed by the
// arrays' element types; one untyped loop per configuration then counts the block. A build
// thus compiles its counting once, whatever the number of element-type combinations.
inline constexpr std::int32_t kBlockRows = 512;

// Converts the rows of `columns` block by block and hands each block to `count`, which
// returns the in-block index of the row that stopped the build, or -1. Returns the stopping
// row, or -1 when every row was counted.
template <std::size_t Dims, class Count, class... T>
std::int32_t countInBlocks(std::int32_t rows, Count&& count, const T*... columns) {
  static_assert(sizeof...(T) == Dims);
  std::array<std::uint64_t, kBlockRows * Dims> bits;
  for (std::int32_t start = 0; start < rows; start += kBlockRows) {
    const std::int32_t n = std::min(kBlockRows, rows - start);
    for (std::int32_t row = 0; row < n; ++row) {
      std::size_t d = 0;
      ((bits[static_cast<std::size_t>(row) * Dims + d++] = valueBits(columns[start + row])), ...);
    }
    const std::int32_t stop = count(bits.data(), n);
    if (stop >= 0) return start + stop;
  }
  return -1;
}

// Values ahead of the one being counted whose nodes are prefetched, per level.
inline constexpr std::int32_t kPrefetchStride = 8;

// Prefetches the node of level `Target` on a key's path, as far as the path exists.
template <class Shape, unsigned Level, unsigned Target, class Node>
inline void prefetchLevel(const Node& node, std::uint64_t key) {
  constexpr LevelPath kPath = pathOf<Shape, 1>();
  const std::size_t slot = kPath.slot(key, Level);
  if constexpr (Level == Target) {
    __builtin_prefetch(&node.counts[slot], 1);
    if constexpr (HasChildren<Node>) __builtin_prefetch(&node.children[slot], 0);
  } else if (const auto* child = node.children[slot].get()) {
    prefetchLevel<Shape, Level + 1, Target>(*child, key);
  }
}

// The node bytes of a full tree of `Levels` levels under `Node`.
template <class Node, unsigned Levels>
constexpr std::uint64_t fullTreeBytes() {
  if constexpr (Levels <= 1 || !HasChildren<Node>) {
    return sizeof(Node);
  } else {
    return sizeof(Node) + Node::kSlots * fullTreeBytes<typename Node::Child, Levels - 1>();
  }
}

// A trie that can outgrow the processor's second-level cache has its nodes prefetched.
template <class Shape>
constexpr bool kPrefetchNodes = fullTreeBytes<typename Shape::Root, pathOf<Shape, 1>().depth>() > (std::uint64_t{1} << 20);

// Counts a block of 1-D values: specials in their counters, every other value on the trie's
// one path. Returns the index of the value after which the byte total passed the cap, or -1.
// For a trie larger than the cache, the keys of the block are made first; while one is
// counted, the nodes of the keys a few values ahead are prefetched, the deeper levels for
// the nearer keys, so that every pointer the prefetch follows has already arrived. The key
// mode is a template argument so that the key's exponent choice compiles branch-free.
template <class Shape, bool DefaultMode>
[[gnu::noinline]] std::int32_t countValues(typename Shape::Root& root, const std::uint64_t* bits, std::int32_t n,
                                           SpecialCounts& counts, std::uint64_t& bytes) {
  if constexpr (!kPrefetchNodes<Shape>) {
    for (std::int32_t i = 0; i < n; ++i) {
      if (isSpecialCase(bits[i], counts)) continue;
      // hot: one key, one child test and one increment per level
      countPath<Shape, 1, 0>(root, Shape::key(bits[i], DefaultMode), bytes);
      if (bytes > kTrieSizeCap) return i;
    }
  } else {
    // Keys never reach kSpecial; specials are counted in row order, in the second pass.
    constexpr std::uint32_t kSpecial = UINT32_MAX;
    std::array<std::uint32_t, kBlockRows> keys;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::uint8_t code = tleCode64(bits[i]);
      keys[i] = isActiveCode(code) ? Shape::key(bits[i], DefaultMode) : kSpecial;
    }
    constexpr unsigned kDepth = pathOf<Shape, 1>().depth;
    for (std::int32_t i = 0; i < n; ++i) {
      [&]<unsigned... L>(std::integer_sequence<unsigned, L...>) {
        constexpr std::int32_t kAhead[] = {static_cast<std::int32_t>(kPrefetchStride * (kDepth - 1 - L))...};
        ((i + kAhead[L] < n && keys[i + kAhead[L]] != kSpecial
              ? prefetchLevel<Shape, 0, L + 1>(root, keys[i + kAhead[L]])
              : void()),
         ...);
      }(std::make_integer_sequence<unsigned, kDepth - 1>{});
      if (keys[i] == kSpecial) {
        isSpecialCase(bits[i], counts);
        continue;
      }
      // hot: one child test and one increment per level
      countPath<Shape, 1, 0>(root, keys[i], bytes);
      if (bytes > kTrieSizeCap) return i;
    }
  }
  return -1;
}

// Counts a block of multi-dimensional rows. Each value gets its TLE code; specials are
// counted (every zero as +0); the keys of the active values, in dimension order, make the
// interleaved key, counted under the root slot of the row's TLE index. Returns the index of
// the row after which the byte total passed the cap, or -1.
template <class Shape, bool DefaultMode>
[[gnu::noinline]] std::int32_t countRows(typename Shape::Root& root, const std::uint64_t* bits, std::int32_t n,
                                         SpecialCounts& counts, std::uint64_t& bytes) {
  constexpr unsigned kDims = Shape::kDims;
  for (std::int32_t row = 0; row < n; ++row, bits += kDims) {
    std::array<std::uint32_t, kDims> keys;
    std::uint32_t index = 0;
    unsigned active = 0;
    for (unsigned d = 0; d < kDims; ++d) {
      const std::uint32_t code = tleCode64(bits[d]);
      index = (index << 3) | code;
      if (isActiveCode(code)) {
        keys[active++] = Shape::key(bits[d], DefaultMode);
      } else {
        countSpecialCode(code, counts);
      }
    }
    // hot: one root slot and one direct-indexed step per level
    countTleRow<Shape>(root, Shape::combine(keys.data(), active), index, active, bytes);
    if (bytes > kTrieSizeCap) return row;
  }
  return -1;
}

// The build of a 1-D trie. The root's charge is added to the byte total, which the
// system's builds start at 0.
template <class Shape>
std::unique_ptr<typename Shape::Root> build1D(SpecialCounts& counts, std::uint64_t& bytes, const FPHArray& array,
                                              bool default_mode) {
  using Root = typename Shape::Root;
  auto root = std::make_unique<Root>();
  bytes += sizeof(Root);
  const auto count = [&](const std::uint64_t* bits, std::int32_t n) {
    return default_mode ? countValues<Shape, true>(*root, bits, n, counts, bytes)
                        : countValues<Shape, false>(*root, bits, n, counts, bytes);
  };
  withTypedElements(array, [&](const auto* values) {
    const std::int32_t stop = countInBlocks<1>(array.length, count, values);
    if (stop >= 0) KELDRIX_REPORT_SIZE_CAP_STOP(stop, elementText(values[stop]));
  });
  return root;
}

template <class... Arrays>
void requireEqualLengths(const FPHArray& first, const Arrays&... rest) {
  if (((rest.length != first.length) || ...)) throw std::invalid_argument("Dimensions must be of equal length");
}

// The build of a multi-dimensional trie; the root's charge is added to the byte total.
template <class Shape, class... Arrays>
std::unique_ptr<typename Shape::Root> buildTle(std::uint64_t& bytes, SpecialCounts& counts, bool default_mode,
                                               const FPHArray& first, const Arrays&... rest) {
  static_assert(sizeof...(Arrays) + 1 == Shape::kDims);
  using Root = typename Shape::Root;
  requireEqualLengths(first, rest...);
  auto root = std::make_unique<Root>();
  bytes += sizeof(Root);
  const auto count = [&](const std::uint64_t* bits, std::int32_t n) {
    return default_mode ? countRows<Shape, true>(*root, bits, n, counts, bytes)
                        : countRows<Shape, false>(*root, bits, n, counts, bytes);
  };
  withTypedColumns(
      [&](const auto*... columns) {
        const std::int32_t stop = countInBlocks<Shape::kDims>(first.length, count, columns...);
        if (stop >= 0) KELDRIX_REPORT_SIZE_CAP_STOP(stop, elementText(columns[stop])...);
      },
      first, rest...);
  return root;
}

// Header (no data types, trie count 0, the five special counts), payload, end marker, and
// the patch of payload length and CRC. The buffer is reserved at the node bytes plus the
// header, which the serialized form never exceeds.
template <class Shape>
std::vector<char> writeBuffer(const typename Shape::Root& root, const SpecialCounts& counts, std::uint64_t bytes) {
  const auto header = common::makeHeader(Shape::kWire, {0, 0, 0, 0}, 0, counts.pos_inf, counts.neg_inf,
                                         counts.pos_zero, counts.neg_zero, counts.nan);
  std::vector<char> out;
  out.reserve(bytes + common::kHeaderLength);
  common::serializeHeader(header, out);
  serdes::detail::appendPayload(out, root);
  common::finalizeHeader(out, out.size() - common::kHeaderLength);
  return out;
}

// The single-row insertion behind the named insert functions; a null root is logged and the
// row dropped.
template <class Shape>
void insertNamedRow(typename Shape::Root* root, std::uint64_t key, std::uint32_t index, int mask, std::uint64_t& bytes,
                    const char* nullRootMessage) {
  if (root == nullptr) {
    KELDRIX_LOG_ERROR("{}", nullRootMessage);
    return;
  }
  insertTleRowChecked<Shape>(*root, key, index, mask, bytes);
}

// Builds and writes a whole buffer; the tree is freed before the buffer is returned.
template <class Shape>
std::vector<char> generate1D(const FPHArray& array, bool default_mode) {
  SpecialCounts counts;
  std::uint64_t bytes = 0;
  const auto root = build1D<Shape>(counts, bytes, array, default_mode);
  return writeBuffer<Shape>(*root, counts, bytes);
}

template <class Shape, class... Arrays>
std::vector<char> generateTle(bool default_mode, const Arrays&... arrays) {
  SpecialCounts counts;
  std::uint64_t bytes = 0;
  const auto root = buildTle<Shape>(bytes, counts, default_mode, arrays...);
  return writeBuffer<Shape>(*root, counts, bytes);
}

}  // namespace keldrix::core::detail
