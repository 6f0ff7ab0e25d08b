/*
 * Turns input arrays into a counted tree, and trees into payload bytes and back. Both build and
 * generate start from count, which leaves upper levels unsummed: build sums them in place and
 * keeps the tree, while generate leaves the summing to a writer that frees nodes as it goes.
 */
#pragma once

// The members of ShapeBuild and ShapeRecords, included only by the units that instantiate
// them: `template struct keldrix::core::detail::ShapeBuild<Shape>;` in a configuration's
// schema unit, `template struct keldrix::core::detail::ShapeRecords<Shape>;` in its serdes unit.

#include <tuple>
#include <utility>

#include "trie/ShapeCode.hpp"
#include "trie/TrieBuild.hpp"
#include "trie/TrieRecords.hpp"

namespace keldrix::core::detail {

template <class Shape>
auto ShapeBuild<Shape>::build(std::uint64_t& bytes, SpecialCounts& counts, bool default_mode,
                              const std::array<FPHArray, Shape::kDims>& arrays) -> std::unique_ptr<Root> {
  auto root = count(bytes, counts, default_mode, arrays);
  sumCountedTree<Shape>(*root);
  return root;
}

template <class Shape>
auto ShapeBuild<Shape>::count(std::uint64_t& bytes, SpecialCounts& counts, bool default_mode,
                              const std::array<FPHArray, Shape::kDims>& arrays) -> std::unique_ptr<Root> {
  // Unpacks the array into one argument per dimension; a 1-D shape therefore passes exactly one,
  // as count1D expects.
  return std::apply(
      [&](const auto&... each) {
        if constexpr (Shape::kDims == 1) {
          return count1D<Shape>(counts, bytes, each..., default_mode);
        } else {
          return countTle<Shape>(bytes, counts, default_mode, each...);
        }
      },
      arrays);
}

template <class Shape>
std::vector<char> ShapeBuild<Shape>::generate(bool default_mode, const std::array<FPHArray, Shape::kDims>& arrays) {
  SpecialCounts counts;
  // A multi-dimensional count adds to this total, so it must start at zero; a 1-D count overwrites
  // it. The result sizes the buffer's reservation.
  std::uint64_t bytes = 0;
  auto root = count(bytes, counts, default_mode, arrays);
  return writeCountedBufferAndFree<Shape>(std::move(root), counts, bytes);
}

template <class Shape>
void ShapeRecords<Shape>::write(const Root& root, std::vector<char>& out) {
  serdes::detail::appendPayload(out, root);
}

template <class Shape>
void ShapeRecords<Shape>::writeCountedAndFree(std::unique_ptr<Root> root, std::vector<char>& out) {
  // The parameter keeps owning the root during the append, so the root node itself goes only on
  // return.
  serdes::detail::appendCountedPayload<Shape>(out, *root);
}

template <class Shape>
auto ShapeRecords<Shape>::read(serdes::PayloadCursor& in) -> std::unique_ptr<Root> {
  return serdes::detail::readPayload<Shape>(in);
}

}  // namespace keldrix::core::detail
