#pragma once

// One build for every configuration: the checks of the input arrays, the dispatch on their
// element types, the size cap, and the buffer (header, payload, patch of length and CRC).
//
// The element types are resolved once per call, so no row tests a type: a 1-D build runs one
// loop per element type, a multi-dimensional build reads each column through the conversion
// of its element type. Every value is converted to binary64 first (float widened, integers
// rounded to nearest). A build's nodes are cut from its own arena.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/BinKeys.hpp"
#include "common/BitCodec.hpp"
#include "common/Classification.hpp"
#include "common/FPHArray.hpp"
#include "common/Header.hpp"
#include "common/Logger.hpp"
#include "trie/RowCounting.hpp"
#include "trie/ShapeCode.hpp"
#include "trie/SizeCap.hpp"
#include "trie/TriePath.hpp"
#include "trie/TrieRecords.hpp"

namespace keldrix::core::detail {

// The node a named entry point was handed; a null root is a caller error.
template <class Node>
Node& requireNode(Node* node) {
  if (node == nullptr) throw std::invalid_argument("Trie node pointer is null");
  return *node;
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

// Element `row` of the array, printed in its element type.
inline std::string rowValueText(const FPHArray& array, std::int32_t row) {
  return withTypedElements(array, [&](const auto* values) { return elementText(values[row]); });
}

// The count of a 1-D trie's values on its last level; the levels above are left to sum (see
// ShapeBuild::build). The byte total starts at the root's charge, whatever the caller held in it
// before. `Cap` is the size cap; only tests lower it.
template <class Shape, std::uint64_t Cap = kTrieSizeCap>
std::unique_ptr<typename Shape::Root> count1D(SpecialCounts& counts, std::uint64_t& bytes, const FPHArray& array,
                                              bool default_mode) {
  using Root = typename Shape::Root;
  NodeArena arena;
  auto root = makeNode<Root>(&arena);
  bytes = sizeof(Root);
  withTypedElements(array, [&](const auto* values) {
    const std::int32_t stop =
        default_mode ? countValues<Shape, true, Cap>(*root, values, array.length, counts, bytes, arena)
                     : countValues<Shape, false, Cap>(*root, values, array.length, counts, bytes, arena);
    if (stop >= 0) KELDRIX_REPORT_SIZE_CAP_STOP(stop, elementText(values[stop]));
  });
  return root;
}

template <class... Arrays>
void requireEqualLengths(const FPHArray& first, const Arrays&... rest) {
  if (((rest.length != first.length) || ...)) throw std::invalid_argument("Dimensions must be of equal length");
}

// The count of a multi-dimensional trie's rows on the root and the last level of each path;
// the levels between are left to sum (see ShapeBuild::build). The root's charge is added to the byte
// total.
template <class Shape, class... Arrays>
std::unique_ptr<typename Shape::Root> countTle(std::uint64_t& bytes, SpecialCounts& counts, bool default_mode,
                                               const FPHArray& first, const Arrays&... rest) {
  static_assert(sizeof...(Arrays) + 1 == Shape::kDims);
  using Root = typename Shape::Root;
  if constexpr (Shape::kLogsUnequalLengths) {
    if (((rest.length != first.length) || ...)) KELDRIX_LOG_ERROR("Length of Dimension-1 and Dimension-2 is not equal");
  }
  requireEqualLengths(first, rest...);
  const std::array<ColumnBlocks, Shape::kDims> columns{
      withTypedElements(first, [](const auto* values) { return columnBlocks(values); }),
      withTypedElements(rest, [](const auto* values) { return columnBlocks(values); })...};
  NodeArena arena;
  auto root = makeNode<Root>(&arena);
  bytes += sizeof(Root);
  const std::int32_t stop = default_mode ? countRows<Shape, true>(*root, columns, first.length, counts, bytes, arena)
                                         : countRows<Shape, false>(*root, columns, first.length, counts, bytes, arena);
  if (stop >= 0) KELDRIX_REPORT_SIZE_CAP_STOP(stop, rowValueText(first, stop), rowValueText(rest, stop)...);
  return root;
}

// Header (no data types, trie count 0, the five special counts), payload, end marker, and
// the patch of payload length and CRC. The buffer is reserved once, at the node bytes plus
// the header, which the serialized form of a built tree stays far below.
template <class Shape, class AppendPayload>
std::vector<char> bufferWith(const SpecialCounts& counts, std::uint64_t bytes, AppendPayload&& appendPayload) {
  const auto header = common::makeHeader(Shape::kWire, {0, 0, 0, 0}, 0, counts.pos_inf, counts.neg_inf,
                                         counts.pos_zero, counts.neg_zero, counts.nan);
  std::vector<char> out;
  out.reserve(bytes + common::kHeaderLength);
  common::serializeHeader(header, out);
  appendPayload(out);
  common::finalizeHeader(out, out.size() - common::kHeaderLength);
  return out;
}

template <class Shape>
std::vector<char> writeBuffer(const typename Shape::Root& root, const SpecialCounts& counts, std::uint64_t bytes) {
  return bufferWith<Shape>(counts, bytes, [&](std::vector<char>& out) { ShapeRecords<Shape>::write(root, out); });
}

// The buffer of a counted tree that is not kept (see ShapeRecords::writeCountedAndFree).
template <class Shape>
std::vector<char> writeCountedBufferAndFree(std::unique_ptr<typename Shape::Root> root, const SpecialCounts& counts,
                                            std::uint64_t bytes) {
  return bufferWith<Shape>(
      counts, bytes, [&](std::vector<char>& out) { ShapeRecords<Shape>::writeCountedAndFree(std::move(root), out); });
}

// The single-value insertion behind the named 1-D insert functions: every level is counted.
template <class Shape>
void insertNamedKey(typename Shape::Root* root, std::uint64_t key, std::uint64_t& bytes) {
  countKey<Shape, Counting::EveryLevel, 1, 0>(requireNode(root), key, bytes, nullptr);
}

// The single-row insertion behind the named multi-dimensional insert functions; a null root
// is logged and the row dropped.
template <class Shape>
void insertNamedRow(typename Shape::Root* root, std::uint64_t key, std::uint32_t index, int mask, std::uint64_t& bytes,
                    const char* nullRootMessage) {
  if (root == nullptr) {
    KELDRIX_LOG_ERROR("{}", nullRootMessage);
    return;
  }
  insertTleRowChecked<Shape>(*root, key, index, mask, bytes);
}

}  // namespace keldrix::core::detail
