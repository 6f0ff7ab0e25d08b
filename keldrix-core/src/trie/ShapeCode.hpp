#pragma once

// The heavy code of a shape, compiled once: the build of a tree from input arrays (one
// conversion per element type of a column) and the writer and reader of a whole
// payload. Each is a member of a class template that the library instantiates once per
// shape, the build in the configuration's schema unit and the records in its serdes unit.
// Beside every shape both instantiations are declared extern, so no other unit (a test, a
// consumer visiting the configuration table) compiles them again.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/Classification.hpp"
#include "common/FPHArray.hpp"

namespace keldrix::core::serdes {
class PayloadCursor;
}

namespace keldrix::core::detail {

template <class Shape>
struct ShapeBuild {
  using Root = typename Shape::Root;

  // The tree of the arrays, array d holding dimension d. Every node's charge is added to
  // `bytes`: a 1-D build starts it at its root's charge, a multi-dimensional build adds the
  // root's to what it held.
  static std::unique_ptr<Root> build(std::uint64_t& bytes, SpecialCounts& counts, bool default_mode,
                                     const std::array<FPHArray, Shape::kDims>& arrays);
  // The same tree counted on its last level (and a multi-dimensional root) only, the levels
  // between left unsummed for ShapeRecords::writeCountedAndFree.
  static std::unique_ptr<Root> count(std::uint64_t& bytes, SpecialCounts& counts, bool default_mode,
                                     const std::array<FPHArray, Shape::kDims>& arrays);
  // The whole buffer of the arrays; the tree is summed and freed as it is written.
  static std::vector<char> generate(bool default_mode, const std::array<FPHArray, Shape::kDims>& arrays);
};

template <class Shape>
struct ShapeRecords {
  using Root = typename Shape::Root;

  // Appends the root record, every subtree and the end marker.
  static void write(const Root& root, std::vector<char>& out);
  // The same for a counted tree that is no longer needed (see ShapeBuild::count): the levels
  // between are summed as their records are written, and each node is freed once its
  // records are out.
  static void writeCountedAndFree(std::unique_ptr<Root> root, std::vector<char>& out);

  // A whole payload, end marker included; no root when any record is short or corrupt.
  static std::unique_ptr<Root> read(serdes::PayloadCursor& in);
};

}  // namespace keldrix::core::detail

// Declares a shape's build and records as compiled in the library.
#define KELDRIX_SHAPE_COMPILED_ELSEWHERE(Shape)                   \
  extern template struct keldrix::core::detail::ShapeBuild<Shape>; \
  extern template struct keldrix::core::detail::ShapeRecords<Shape>
