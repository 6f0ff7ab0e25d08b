#pragma once

// The partitions of one grid axis. A finite partition is always a run of whole internal
// bins in value order. In order: NegInf, the edge bin at the low end, the interior runs in
// ascending value, the edge bin at the high end, PosInf; the zero partition takes its place
// among the finite ones when 0 lies in the resolved range. Each is optional; an axis has at
// most steps + 5.

#include <array>
#include <cstdint>
#include <vector>

#include "grid/GridRecords.hpp"
#include "grid/GridTables.hpp"

namespace keldrix::query::grid {

// One partition while it is built: its interval and the first and last sorted positions of
// its bins (-1 for NegInf, PosInf and the zero partition).
struct PartitionSpan {
  GridInterval interval;
  std::int32_t first = -1;
  std::int32_t last = -1;
};

struct AxisPartition {
  std::vector<GridInterval> intervals;
  std::array<std::int32_t, kRepresentations> cell_of_representation{};  // -1: in no partition
  std::int32_t neg_inf_cell = -1;
  std::int32_t pos_inf_cell = -1;
  std::int32_t zero_cell = -1;
};

// The data extent of one axis, for an infinite bound.
struct AxisExtent {
  bool has = false;
  double min = 0.0;
  double max = 0.0;
};

// The partitions of an axis whose spec has passed the query's checks. Multiplicative scaling
// throws std::invalid_argument when the resolved interior is not strictly positive and
// increasing.
AxisPartition partitionAxis(const GridAxisSpec& spec, const AxisExtent& extent, const GridDecodeTable& table);

// The bucket floor(steps * (x - a) / (b - a)), within 0 .. steps - 1, computed exactly
// (a <= x, a < b, all finite).
std::uint32_t linearBucket(double x, double a, double b, std::uint32_t steps);

}  // namespace keldrix::query::grid
