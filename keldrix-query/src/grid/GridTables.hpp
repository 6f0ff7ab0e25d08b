#pragma once

// What the grid query shares: the decode table of the 12-bit Precise representations, the
// data extent of a query, and the walk over the populated bins of a 2DxP, 3DxP or 4DxP tree.

#include <array>
#include <cstdint>
#include <mutex>

#include "io/KeldrixReader.hpp"
#include "shared/BinWalk.hpp"
#include "shared/ParsedBuffer.hpp"
#include "shared/TleSlots.hpp"
#include "trie/ConfigTable.hpp"

namespace keldrix::query::grid {

inline constexpr std::size_t kRepresentations = 4096;

// By representation r = (prefix << 10) | key: its decoded value and its bin, (lower, upper]
// for a negative value and [lower, upper) otherwise; `order` lists the representations by
// ascending value.
struct GridDecodeTable {
  std::array<double, kRepresentations> value{};
  std::array<double, kRepresentations> lower{};
  std::array<double, kRepresentations> upper{};
  std::array<std::uint8_t, kRepresentations> lower_inclusive{};
  std::array<std::uint8_t, kRepresentations> upper_inclusive{};
  std::array<std::int32_t, kRepresentations> order{};
};

// Built once per process.
const GridDecodeTable& buildGridDecodeTable();

// Per axis, the smallest and largest value among the populated bins (zero for a zero, the
// decoded value of a bin; infinities and rows with NaN take no part); `has` is false for an
// axis without any. Filled at most once per query.
struct ExtentCache {
  std::once_flag once;
  std::array<double, 4> min{};
  std::array<double, 4> max{};
  std::array<bool, 4> has{};
};

// Calls visit(slot, bin) for every populated bin of a 2DxP, 3DxP or 4DxP tree (by dims)
// whose row has no NaN; another tree, or none, has no bins.
template <class Visit>
void visitPopulatedBins(const core::io::KeldrixType& root, std::uint32_t dims, Visit&& visit) {
  core::detail::forEachConfigRow(core::detail::ReadableConfigs{}, [&]<class Shape>() {
    if constexpr (core::detail::isMultiDimensionalPrecise<Shape>()) {
      if (Shape::kDims != dims) return;
      const auto* tree = query::detail::rootOf<Shape>(root);
      if (tree == nullptr) return;
      const auto& slots = query::detail::tleSlotTable(Shape::kDims);
      query::detail::forEachBin<Shape>(*tree, [&](const query::detail::TleBin<Shape::kDims>& bin) {
        const auto& slot = slots[bin.slot];
        if (!slot.has_nan) visit(slot, bin);
      });
    }
  });
}

}  // namespace keldrix::query::grid
