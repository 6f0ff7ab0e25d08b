#pragma once

// Counts of the points of a 2DxP or 3DxP buffer inside an axis-aligned closed box in value
// coordinates. The tree knows bins, not points, so each answer brackets the true count:
//   - inside: the rows of the bins that lie wholly inside the box on every axis, with the
//     box spanned by those bins' outer edges;
//   - around: the rows of the bins that meet the box on every axis, with the box from the
//     outer edge of the bin that holds each bound (the bound itself where no bin holds it).
// On an axis a bin is its interval in the bin table (a non-negative bin [value, next value),
// a negative one (previous value, value]); a zero, +inf or -inf is that point, and a row
// with NaN lies in no box. So inside <= true count <= around, with equality when no
// populated bin reaches across a side. The counts visit the populated bins, never the cell
// space of the box; they are summed in 64 bits.

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "bounding-box/BoundingBoxRecords.hpp"
#include "io/KeldrixReader.hpp"
#include "meta/Histogram.hpp"
#include "schema/trie2d/2DxP.hpp"
#include "schema/trie3d/3DxP.hpp"

namespace keldrix::query::bounding_box {

// ((box of the bins inside, inside count), (box around, around count)).
using BoxCounts2D =
    std::pair<std::tuple<BoundingBoxCoordinate2D, std::uint64_t>, std::tuple<BoundingBoxCoordinate2D, std::uint64_t>>;
using BoxCounts3D =
    std::pair<std::tuple<BoundingBoxCoordinate3D, std::uint64_t>, std::tuple<BoundingBoxCoordinate3D, std::uint64_t>>;

class BoundingBox {
 public:
  // Parses the buffer (the reader's errors pass out); any readable configuration is taken,
  // the counts test it.
  explicit BoundingBox(std::vector<char> buffer);

  // Runtime errors "Histogram not initialized." and "Unsupported dimensions or bit length."
  // (not 2DxP / 3DxP), then std::invalid_argument "bounding box bounds must not be NaN" and
  // "bounding box minimum must be less than or equal to maximum". When no bin lies inside,
  // the inside count is 0 and its box has minima +inf and maxima -inf.
  BoxCounts2D getCounts(BoundingBoxCoordinate2D box) const;
  BoxCounts3D getCounts(BoundingBoxCoordinate3D box) const;

  // The counts behind getCounts, without its histogram and configuration tests.
  BoxCounts2D calculateBoundingBox2D(const BoundingBoxCoordinate2D& box) const;
  BoxCounts3D calculateBoundingBox3D(const BoundingBoxCoordinate3D& box) const;

  // Per axis, the positions of the bins that lie wholly inside [min, max]. A side is matched
  // when no bin reaches across it; a range with nothing inside has its maximum below its
  // minimum (2^32 - 1 below bin 0).
  void initSafeBox(BoundingBoxBinIndices2D& safe, double minX, double minY, double maxX, double maxY) const;
  void initSafeBox3D(BoundingBoxBinIndices3D& safe, double minX, double minY, double minZ, double maxX, double maxY,
                     double maxZ) const;
  // The positions of the bins that meet the box: one bin further out on each unmatched side.
  void initEdgeBox(BoundingBoxBinIndices2D& edge, const BoundingBoxBinIndices2D& safe) const;
  void initEdgeBox3D(BoundingBoxBinIndices3D& edge, const BoundingBoxBinIndices3D& safe) const;

  // calculateBoundingBox2D of each box in turn.
  std::vector<BoxCounts2D> getCountsBatchSimple(const std::vector<BoundingBoxCoordinate2D>& boxes) const;
  // The answers of getCounts for each 2-D box, from one walk of the tree.
  std::vector<BoxCounts2D> getCountsBatch(const std::vector<BoundingBoxCoordinate2D>& boxes) const;

 private:
  template <unsigned Dims>
  auto counts(const detail::AxisBox<double, Dims>& box) const;

  std::uint32_t dims = 0;
  std::uint32_t bitLength = 0;
  std::unique_ptr<meta::Histogram> histogram;
  core::io::KeldrixType root;
};

}  // namespace keldrix::query::bounding_box

// The count of one bin of a 2DxP or 3DxP tree: its root slot (TLE index) and interleaved key;
// 0 where the path is absent. A null root throws std::runtime_error "Node is null.", an index
// beyond the root's slots std::out_of_range.
template <class Root>
unsigned int getCount(const std::unique_ptr<Root>& root, unsigned long key, unsigned int index);
template <>
unsigned int getCount<TLEoption3_2D>(const std::unique_ptr<TLEoption3_2D>& root, unsigned long key, unsigned int index);
template <class Root>
unsigned int getCount3D(const std::unique_ptr<Root>& root, unsigned long key, unsigned int index);
template <>
unsigned int getCount3D<TLE_3D_3x10>(const std::unique_ptr<TLE_3D_3x10>& root, unsigned long key, unsigned int index);
