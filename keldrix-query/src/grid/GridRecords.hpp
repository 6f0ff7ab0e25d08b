#pragma once

// The value types of the grid query: the request for one axis, one partition of an axis,
// and the answer, whose counts are one flat row-major array over all cells (the last axis
// varies fastest).

#include <cstdint>
#include <vector>

namespace keldrix::query::grid {

enum class GridScaling : std::int32_t {
  Linear = 0,          // equal-width steps
  Multiplicative = 1,  // log-spaced steps over a strictly positive interior
};

enum class IntervalKind : std::int32_t {
  Finite = 0,
  NegInf = 1,  // the -inf values, present only when the axis asks for min = -inf
  PosInf = 2,  // the +inf values, present only when the axis asks for max = +inf
};

// One requested axis: the closed range [min, max], where min = -inf (max = +inf) means the
// data extent of the axis and also asks for the NegInf (PosInf) partition; the finite
// interior is divided into at most `steps` partitions.
struct GridAxisSpec {
  double min = 0.0;
  double max = 0.0;
  std::uint32_t steps = 0;
  GridScaling scaling = GridScaling::Linear;
};

// One partition: a Finite one of internal bins takes its lower end from its first bin and
// its upper end from its last ([lower, upper) for non-negative bins, (lower, upper] for
// negative ones); the zero partition is [0, 0]; NegInf and PosInf are [-inf, -inf] and
// [+inf, +inf]. `is_edge` marks the single bin that straddles the requested min or max.
struct GridInterval {
  IntervalKind kind = IntervalKind::Finite;
  double lower = 0.0;
  double upper = 0.0;
  bool lower_inclusive = true;
  bool upper_inclusive = false;
  bool is_edge = false;
};

struct GridCell {
  std::vector<GridInterval> bounds;  // one per axis
  std::uint64_t count = 0;
};

struct GridResult {
  std::uint16_t dims = 0;
  std::vector<std::vector<GridInterval>> axis_intervals;  // per axis, ascending
  std::vector<std::uint64_t> counts;                      // empty when an axis has no partition

  // The number of partitions of each axis.
  std::vector<std::uint64_t> shape() const;
  // One cell per count, in flat order, empty cells included.
  std::vector<GridCell> materializeRows() const;
};

}  // namespace keldrix::query::grid
