/*
 * Derives a result's shape from its intervals and expands the flat counts into cells with their
 * bounds.
 */
#include "grid/GridRecords.hpp"

namespace keldrix::query::grid {

std::vector<std::uint64_t> GridResult::shape() const {
  std::vector<std::uint64_t> sizes;
  sizes.reserve(dims);
  for (std::size_t axis = 0; axis < dims; ++axis) sizes.push_back(axis_intervals[axis].size());
  return sizes;
}

std::vector<GridCell> GridResult::materializeRows() const {
  std::vector<GridCell> cells;
  cells.reserve(counts.size());
  const auto sizes = shape();
  for (std::size_t flat = 0; flat < counts.size(); ++flat) {
    GridCell cell{std::vector<GridInterval>(dims), counts[flat]};
    std::size_t rest = flat;
    // Undoes the index of countCells from the last axis back: with shape {3, 4, 5}, 48 gives 3,
    // then 9 % 4 = 1, then 2.
    for (std::size_t axis = dims; axis-- > 0;) {
      cell.bounds[axis] = axis_intervals[axis][rest % sizes[axis]];
      rest /= sizes[axis];
    }
    cells.push_back(std::move(cell));
  }
  return cells;
}

}  // namespace keldrix::query::grid
