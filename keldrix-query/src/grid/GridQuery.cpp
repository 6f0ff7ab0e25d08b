/*
 * Turns a parsed buffer and one request per axis into a flat array of cell counts. getGrid checks
 * the requests, resolves infinite bounds against the data extent, partitions the axes and tests
 * the cell limit, and only then allocates the counts and walks the tree. The extent needs a walk
 * of its own, run through the once_flag of the shared ExtentCache, so copies of a query share its
 * result.
 */
#include "grid/GridQuery.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "grid/AxisPartition.hpp"

namespace keldrix::query::grid {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

void checkAxis(const GridAxisSpec& axis) {
  if (axis.steps == 0) throw std::invalid_argument("steps must be greater than 0");
  // Must come before the order tests: a comparison with NaN is false, so min > max would let it
  // pass.
  if (std::isnan(axis.min) || std::isnan(axis.max)) throw std::invalid_argument("min and max must not be NaN");
  if (axis.min > axis.max) throw std::invalid_argument("min must be less than or equal to max");
  // The order test lets [+inf, +inf] and [-inf, -inf] through, yet neither has a finite side to
  // resolve.
  if (axis.min == kInfinity || axis.max == -kInfinity) {
    throw std::invalid_argument("min must not be +inf and max must not be -inf");
  }
  // a GridScaling made from any other integer names no grid
  if (axis.scaling != GridScaling::Linear && axis.scaling != GridScaling::Multiplicative) {
    throw std::invalid_argument("scaling must be Linear or Multiplicative");
  }
  const bool finite = std::isfinite(axis.min) && std::isfinite(axis.max);
  // With an infinite bound the interior is not known yet; partitionAxis repeats this test on the
  // resolved range.
  if (axis.scaling == GridScaling::Multiplicative && finite && !(axis.min > 0.0 && axis.min < axis.max)) {
    throw std::invalid_argument(
        "multiplicative scaling requires a strictly positive interior with end greater than start");
  }
}

bool needsExtent(const GridAxisSpec& axis) { return axis.min == -kInfinity || axis.max == kInfinity; }

}  // namespace

GridQuery::GridQuery(std::vector<char> buffer) : extent(std::make_shared<ExtentCache>()) {
  auto parsed = query::detail::parseBuffer(buffer);
  dims = parsed.dims;
  bitLength = parsed.bitLength;
  root = std::move(parsed.root);
}

void GridQuery::ensureExtent() const {
  // Concurrent callers wait until the cache is filled. If the walk throws, the flag stays unset
  // and the next call tries again.
  std::call_once(extent->once, [this] { computeExtents(*this); });
}

void computeExtents(const GridQuery& query) {
  auto& cache = *query.extent;
  cache.has.fill(false);
  // Inverted start values, so the first value seen replaces both; `has` tells an axis that saw
  // none.
  cache.min.fill(kInfinity);
  cache.max.fill(-kInfinity);
  if (query.dims < 2 || query.dims > 4 || query.bitLength != 12) return;
  const auto& table = buildGridDecodeTable();
  visitPopulatedBins(query.root, query.dims, [&](const query::detail::TleSlotInfo& slot, const auto& bin) {
    for (std::size_t axis = 0; axis < bin.keys.size(); ++axis) {
      const auto& dimension = slot.dims[axis];
      double value = 0.0;
      if (!dimension.special) {
        value = table.value[dimension.representation(bin.keys[axis])];
      } else if (dimension.value_type != TLEValueType::Zero) {
        // Skips this axis only; the row's other coordinates still widen their extents.
        continue;  // +-inf
      }
      cache.has[axis] = true;
      cache.min[axis] = std::min(cache.min[axis], value);
      cache.max[axis] = std::max(cache.max[axis], value);
    }
  });
}

GridResult GridQuery::getGrid(const std::vector<GridAxisSpec>& axes, std::size_t max_cells) const {
  if (dims < 2 || dims > 4 || bitLength != 12) throw std::runtime_error("Unsupported dimensions or bit length.");
  if (axes.size() != dims) throw std::invalid_argument("number of axes must match the buffer's dimensionality");
  if (max_cells == 0) throw std::invalid_argument("max_cells must be greater than 0");
  bool extentNeeded = false;
  for (const auto& axis : axes) {
    checkAxis(axis);
    extentNeeded = extentNeeded || needsExtent(axis);
  }
  // Runs after all axes have passed their checks, so a malformed request costs no walk.
  if (extentNeeded) ensureExtent();

  const auto& table = buildGridDecodeTable();
  std::vector<AxisPartition> partitions;
  partitions.reserve(dims);
  for (std::size_t axis = 0; axis < dims; ++axis) {
    // Without a need for the extent the cache may be unfilled and is not read; partitionAxis looks
    // at the extent only for an infinite bound.
    const AxisExtent axisExtent =
        extentNeeded ? AxisExtent{extent->has[axis], extent->min[axis], extent->max[axis]} : AxisExtent{};
    partitions.push_back(partitionAxis(axes[axis], axisExtent, table));
  }

  GridResult result;
  result.dims = static_cast<std::uint16_t>(dims);
  bool empty = false;
  std::uint64_t cells = 1;
  for (const auto& partition : partitions) {
    result.axis_intervals.push_back(partition.intervals);
    const std::uint64_t n = partition.intervals.size();
    if (n == 0) {
      // The loop goes on, so that the result still lists the intervals of every axis.
      empty = true;
    } else if (max_cells / n < cells) {
      // Dividing avoids an overflow of cells * n. With max_cells = 100 and n = 7 the quotient is
      // 14: 14 cells so far pass (98), 15 throw (105).
      throw std::runtime_error("grid cell count exceeds max_cells");
    } else {
      cells *= n;
    }
  }
  if (empty) return result;
  result.counts.assign(cells, 0);
  countCells(root, dims, partitions, result.shape(), result.counts);
  return result;
}

void countCells(const core::io::KeldrixType& root, std::uint32_t dims, const std::vector<AxisPartition>& axes,
                const std::vector<std::uint64_t>& shape, std::vector<std::uint64_t>& counts) {
  // hot: one lookup per dimension and one addition per populated bin.
  visitPopulatedBins(root, dims, [&](const query::detail::TleSlotInfo& slot, const auto& bin) {
    std::uint64_t flat = 0;
    for (std::size_t axis = 0; axis < bin.keys.size(); ++axis) {
      const auto& dimension = slot.dims[axis];
      const AxisPartition& partition = axes[axis];
      // Stays in force for a zero: rows with NaN are not visited, so a special value that is not
      // infinite is a zero.
      std::int32_t cell = partition.zero_cell;
      if (!dimension.special) {
        cell = partition.cell_of_representation[dimension.representation(bin.keys[axis])];
      } else if (dimension.value_type == TLEValueType::PosInf) {
        cell = partition.pos_inf_cell;
      } else if (dimension.value_type == TLEValueType::NegInf) {
        cell = partition.neg_inf_cell;
      }
      // One axis without a cell drops the whole row, before -1 could enter the unsigned index.
      if (cell < 0) return;
      // Row-major index, built from the first axis on: shape {3, 4, 5} with cells 2, 1, 3 gives 2,
      // then 2 * 4 + 1 = 9, then 9 * 5 + 3 = 48.
      flat = flat * shape[axis] + static_cast<std::uint64_t>(cell);
    }
    counts[flat] += bin.count;
  });
}

}  // namespace keldrix::query::grid
