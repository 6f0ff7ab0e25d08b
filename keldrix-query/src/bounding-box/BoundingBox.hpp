#pragma once

// Counts of the points of a 2DxP or 3DxP buffer inside an axis-aligned box in value
// coordinates. The tree knows bins, not points, so each answer is a pair:
//   - the safe count: the points of the bins whose decoded value lies in the box on every
//     axis, with the box spanned by the values of those populated bins;
//   - the edge count: the points of the edge box, the safe box (shrunk to the populated
//     bins) one bin wider on the sides that do not fall on a bin value (2-D), or on every
//     side unless all of them do (3-D), with the edge box in value coordinates.
// Only rows whose values are all finite and non-zero can lie in a box. The counts visit the
// populated bins, never the cell space of the box; they are summed in 64 bits.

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

// ((populated box, safe count), (edge box, edge count)).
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
  // "bounding box minimum must be less than or equal to maximum". When no populated bin lies
  // in the safe box its count is 0 and its box has minima +inf and maxima -inf.
  BoxCounts2D getCounts(BoundingBoxCoordinate2D box) const;
  BoxCounts3D getCounts(BoundingBoxCoordinate3D box) const;

  // The counts behind getCounts, without its histogram and configuration tests.
  BoxCounts2D calculateBoundingBox2D(const BoundingBoxCoordinate2D& box) const;
  BoxCounts3D calculateBoundingBox3D(const BoundingBoxCoordinate3D& box) const;

  // Per axis, the bins whose value lies in [min, max]. A side is matched when it falls on a
  // bin value, is infinite, or reaches the end of the table (a maximum above the last value
  // excepted); a maximum below the first value gives the maximum index 2^32 - 1, an empty range.
  void initSafeBox(BoundingBoxBinIndices2D& safe, double minX, double minY, double maxX, double maxY) const;
  void initSafeBox3D(BoundingBoxBinIndices3D& safe, double minX, double minY, double minZ, double maxX, double maxY,
                     double maxZ) const;
  // One bin further out on each unmatched side, within the table.
  void initEdgeBox(BoundingBoxBinIndices2D& edge, const BoundingBoxBinIndices2D& safe) const;
  // One bin further out on every side, within the table.
  void initEdgeBox3D(BoundingBoxBinIndices3D& edge, const BoundingBoxBinIndices3D& safe) const;

  // calculateBoundingBox2D of each box in turn.
  std::vector<BoxCounts2D> getCountsBatchSimple(const std::vector<BoundingBoxCoordinate2D>& boxes) const;
  // Each 2-D box from one pass over the tree's populated bins; the edge box is the populated
  // bins' index extent one bin wider on every side, within the table. A box without
  // populated bins gives counts 0 and both boxes with minima +inf and maxima -inf.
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
