#pragma once

// Grids of cells over a 2DxP, 3DxP or 4DxP buffer: each axis's requested range is divided
// into partitions aligned to the internal bins (see AxisPartition), and every populated bin
// is counted in the one cell that holds it. An infinite bound lets the range end at the data
// extent of the axis and asks for the partition of the infinite values; zeros get a
// partition of their own when 0 lies in the range; rows with NaN are never counted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "grid/AxisPartition.hpp"
#include "grid/GridRecords.hpp"
#include "grid/GridTables.hpp"

namespace keldrix::query::grid {

class GridQuery {
 public:
  // Parses the buffer (the reader's errors pass out); any readable configuration is taken,
  // getGrid tests it.
  explicit GridQuery(std::vector<char> buffer);

  // One spec per dimension. Throws std::runtime_error "Unsupported dimensions or bit
  // length." for other configurations, std::invalid_argument for malformed requests (the
  // first failing check wins, axis by axis), and std::runtime_error "grid cell count exceeds
  // max_cells" before counting.
  GridResult getGrid(const std::vector<GridAxisSpec>& axes, std::size_t max_cells) const;

  // Computes the data extent the first time it is needed.
  void ensureExtent() const;

 private:
  friend void computeExtents(const GridQuery& query);

  std::uint32_t dims = 0;
  std::uint32_t bitLength = 0;
  core::io::KeldrixType root;
  std::shared_ptr<ExtentCache> extent;
};

void computeExtents(const GridQuery& query);

// Adds each populated bin's count to the cell of its partitions; a bin outside the
// partitions of some axis is dropped.
void countCells(const core::io::KeldrixType& root, std::uint32_t dims, const std::vector<AxisPartition>& axes,
                const std::vector<std::uint64_t>& shape, std::vector<std::uint64_t>& counts);

}  // namespace keldrix::query::grid
