/*
 * Builds small buffers from plain columns of doubles, runs grid queries on them and checks the
 * intervals, the cell counts and the refusals. One group of tests pins hand-traced answers. The
 * other recounts the rows by brute force: contains decides which interval holds a value, the
 * interval indices are folded into a row-major cell number, and the resulting vector must equal
 * the counts of the query. Tests of a single axis go through axisOf, which pads the buffer with a
 * constant second column. Since the recount depends only on the returned intervals, it checks that
 * intervals and counts agree, while the hand-traced tests check where the intervals lie.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <numeric>
#include <string>

#include "bounding-box/BoundingBox.hpp"
#include "grid/GridQuery.hpp"
#include "percentile/Percentile.hpp"
#include "QueryTestData.hpp"
#include "shared/BinTable.hpp"

namespace {

using keldrix::core::common::ConfigWire;
using keldrix::query::grid::GridAxisSpec;
using keldrix::query::grid::GridInterval;
using keldrix::query::grid::GridQuery;
using keldrix::query::grid::GridResult;
using keldrix::query::grid::GridScaling;
using keldrix::query::grid::IntervalKind;
using keldrix::query::test::errorOf;
using keldrix::query::test::generateBuffer;
using keldrix::query::test::kInf;
using keldrix::query::test::kNaN;
using keldrix::query::test::sampleValues;
using keldrix::query::test::Signs;

constexpr GridScaling kLinear = GridScaling::Linear;
constexpr GridScaling kLog = GridScaling::Multiplicative;

// Every value other than 2 and 3 selects the 4-D wire, so callers have to keep dims between 2 and
// 4.
ConfigWire wireOf(std::size_t dims) {
  return dims == 2   ? ConfigWire::Config_2D_Precise
         : dims == 3 ? ConfigWire::Config_3D_Precise
                     : ConfigWire::Config_4D_Precise;
}

// The grid of one axis over a 2-D buffer whose second axis holds 1.0 everywhere.
std::vector<GridInterval> axisOf(const std::vector<double>& values, GridAxisSpec spec) {
  // The filler column needs as many entries as values, because a buffer row takes one entry from
  // each column.
  const GridQuery query(
      generateBuffer(ConfigWire::Config_2D_Precise, {values, std::vector<double>(values.size(), 1.0)}));
  // The second axis is the single point 1.0, which the filler column always hits. The intervals
  // are copied out before the temporary result dies.
  return query.getGrid({spec, {1.0, 1.0, 1, kLinear}}, 1000000).axis_intervals[0];
}

// Membership as the brute-force recounts understand it. NaN fails each comparison and so belongs
// to no interval, and since == ignores the sign of zero, an interval [0, 0] holds -0.0 as well as
// 0.0.
bool contains(const GridInterval& in, double value) {
  // An infinity partition holds one value, kept in lower, so its inclusive flags play no part.
  if (in.kind != IntervalKind::Finite) return value == in.lower;
  const bool fromBelow = in.lower < value || (in.lower == value && in.lower_inclusive);
  const bool toAbove = value < in.upper || (value == in.upper && in.upper_inclusive);
  return fromBelow && toAbove;
}

// The last axis varies fastest: with shape 2 x 3, cell 4 is 1 * 3 + 1, hence index 1 on both axes
// and lower bounds 1 and 11. Cell 2 is 0 * 3 + 2, hence 0 and 12.
TEST(GridResult, MaterializesRowMajorCells) {
  GridResult result;
  result.dims = 2;
  result.axis_intervals = {std::vector<GridInterval>(2), std::vector<GridInterval>(3)};
  for (int i = 0; i < 2; ++i) result.axis_intervals[0][i].lower = i;
  for (int i = 0; i < 3; ++i) result.axis_intervals[1][i].lower = 10 + i;
  result.counts = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(result.shape(), (std::vector<std::uint64_t>{2, 3}));
  const auto cells = result.materializeRows();
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[4].bounds[0].lower, 1);
  EXPECT_EQ(cells[4].bounds[1].lower, 11);
  EXPECT_EQ(cells[2].bounds[0].lower, 0);
  EXPECT_EQ(cells[2].bounds[1].lower, 12);
  EXPECT_EQ(cells[0].count, 0u);

  // An axis without intervals keeps its place in the shape as a 0 and leaves no cells to
  // materialize.
  result.axis_intervals[1].clear();
  result.counts.clear();
  EXPECT_EQ(result.shape(), (std::vector<std::uint64_t>{2, 0}));
  EXPECT_TRUE(result.materializeRows().empty());

  // A default interval is half-open, [lower, upper), which lets neighbours share a bound without
  // counting a value twice.
  const GridInterval fresh;
  EXPECT_TRUE(fresh.kind == IntervalKind::Finite && fresh.lower_inclusive && !fresh.upper_inclusive && !fresh.is_edge);
}

// Several requests break two rules at once, and the expected message shows which check runs first.
// Zero steps together with max_cells 0 reports max_cells, and a NaN bound together with zero steps
// reports the steps. Reordering the checks in getGrid changes these messages.
TEST(GridQuery, RefusesRequestsInOrder) {
  const GridQuery plane(generateBuffer(ConfigWire::Config_2D_Precise, {{1.0}, {2.0}}));
  const GridAxisSpec good{0, 1, 2, kLinear};
  for (auto wire : {ConfigWire::Config_1D_Precise, ConfigWire::Config_2D_Fast, ConfigWire::Config_4D_Fast}) {
    // The column count is read from the wire value: its bits above the low four hold the
    // dimensions minus one. The constructor accepts these buffers; the refusal comes from getGrid.
    const GridQuery other(
        generateBuffer(wire, std::vector<std::vector<double>>((static_cast<int>(wire) >> 4) + 1, {1.0})));
    EXPECT_EQ(errorOf([&] { other.getGrid({good, good}, 10); }), "Unsupported dimensions or bit length.");
  }
  const struct {
    std::vector<GridAxisSpec> axes;
    std::size_t maxCells;
    std::string error;
  } cases[] = {
      {{good, good, good}, 10, "number of axes must match the buffer's dimensionality"},
      {{good, {0, 1, 0, kLinear}}, 0, "max_cells must be greater than 0"},
      {{good, {0, 1, 0, kLinear}}, 10, "steps must be greater than 0"},
      {{{kNaN, 1, 0, kLinear}, good}, 10, "steps must be greater than 0"},
      {{{kNaN, 1, 1, kLinear}, good}, 10, "min and max must not be NaN"},
      {{{2, 1, 1, kLinear}, good}, 10, "min must be less than or equal to max"},
      {{{kInf, kInf, 1, kLinear}, good}, 10, "min must not be +inf and max must not be -inf"},
      {{good, {-kInf, -kInf, 1, kLinear}}, 10, "min must not be +inf and max must not be -inf"},
      {{good, {0, 1, 1, GridScaling{7}}}, 10, "scaling must be Linear or Multiplicative"},
      {{{-kInf, kInf, 1, GridScaling{-1}}, good}, 10, "scaling must be Linear or Multiplicative"},
      {{{0, 5, 1, kLog}, good},
       10,
       "multiplicative scaling requires a strictly positive interior with end greater than start"},
      {{{3, 3, 1, kLog}, good},
       10,
       "multiplicative scaling requires a strictly positive interior with end greater than start"},
      {{{0, kInf, 1, kLog}, good},
       10,
       "multiplicative scaling requires a strictly positive finite interior with end greater than start"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf([&] { plane.getGrid(c.axes, c.maxCells); }), c.error);
}

TEST(GridQuery, EdgesInteriorAndZeroPartitions) {
  // A point inside a bin: the edge partition of that bin alone.
  const auto point = axisOf({1.3}, {1.3, 1.3, 4, kLinear});
  // With min equal to max there is no interior, so the four requested steps leave no trace.
  ASSERT_EQ(point.size(), 1u);
  EXPECT_TRUE(point[0].is_edge);
  EXPECT_TRUE(contains(point[0], 1.3));

  // From a bin's lower bound: no low edge; the bin that starts at max is the high edge.
  const auto positive = axisOf({1.5}, {1.0, 2.0, 4, kLinear});
  // At most four interior steps and one high edge. Steps that contain no bin boundary of their own
  // may vanish, which is why only a range is checked.
  ASSERT_GE(positive.size(), 2u);
  EXPECT_LE(positive.size(), 5u);
  EXPECT_FALSE(positive.front().is_edge);
  EXPECT_EQ(positive.front().lower, 1.0);
  EXPECT_TRUE(positive.back().is_edge);
  EXPECT_EQ(positive.back().lower, 2.0);
  // Neighbours must meet exactly: a gap would lose rows, and an overlap would make their cell
  // ambiguous.
  for (std::size_t i = 1; i < positive.size(); ++i) EXPECT_EQ(positive[i - 1].upper, positive[i].lower);

  // [-1, 1] in one step: one run across zero, which is the zero partition.
  const GridQuery zeros(generateBuffer(ConfigWire::Config_2D_Precise, {{0.0, 0.0, 0.5}, {1.0, 1.0, 1.0}}));
  const auto one = zeros.getGrid({{-1, 1, 1, kLinear}, {1, 1, 1, kLinear}}, 100);
  ASSERT_EQ(one.axis_intervals[0].size(), 3u);  // edge (.., -1], the run, edge [1, ..)
  EXPECT_TRUE(contains(one.axis_intervals[0][1], 0.0));
  // The second axis has one partition, so the counts read as one number per partition of the
  // first. Both zeros and 0.5 fall into the run.
  EXPECT_EQ(one.counts, (std::vector<std::uint64_t>{0, 3, 0}));
  // In two steps the run splits between the negative and the non-negative bins, and a zero
  // partition [0, 0] stands between them.
  const auto two = zeros.getGrid({{-1, 1, 2, kLinear}, {1, 1, 1, kLinear}}, 100);
  const auto& split = two.axis_intervals[0];
  ASSERT_EQ(split.size(), 5u);
  // Checking the sign bit accepts -0.0 as an upper end, which a comparison with 0 would reject.
  EXPECT_TRUE(std::signbit(split[1].upper) && split[1].upper_inclusive);
  EXPECT_TRUE(split[2].lower == 0.0 && split[2].upper == 0.0 && split[2].lower_inclusive && split[2].upper_inclusive);
  EXPECT_GT(split[3].lower, 0.0);
  // The order is low edge, negative run, zero partition, positive run, high edge. The two zeros go
  // to the third place and 0.5 to the fourth.
  EXPECT_EQ(two.counts, (std::vector<std::uint64_t>{0, 0, 2, 1, 0}));
  // [1, 2] holds no zero: zeros are not counted.
  const auto away = zeros.getGrid({{1, 2, 2, kLinear}, {1, 1, 1, kLinear}}, 100);
  EXPECT_EQ(std::accumulate(away.counts.begin(), away.counts.end(), std::uint64_t{0}), 0u);

  // Between the largest negative and the smallest positive value: no partition at all.
  const auto gap = zeros.getGrid({{1e-310, 2e-310, 3, kLinear}, {1, 1, 1, kLinear}}, 100);
  // An axis may come back empty without being an error. The product of the shape is then 0, so
  // there are no counts either.
  EXPECT_EQ(gap.shape(), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_TRUE(gap.counts.empty());
}

TEST(GridQuery, InfiniteBoundsUseTheDataExtent) {
  const auto below = axisOf({2.0, 3.0, 100.0}, {-kInf, 50.0, 3, kLinear});
  EXPECT_EQ(below.front().kind, IntervalKind::NegInf);
  // An infinite min is replaced by the smallest finite value, 2.0. That is the lower end of its
  // own bin, so the interior starts there and no low edge is needed.
  EXPECT_EQ(below[1].lower, 2.0);
  EXPECT_FALSE(below[1].is_edge);
  const auto above = axisOf({2.0, 3.0, 100.0}, {1.0, kInf, 3, kLinear});
  EXPECT_EQ(above.back().kind, IntervalKind::PosInf);
  // The infinity partition comes last, and before it stands the high edge, the bin that starts at
  // the largest finite value, 100.0.
  EXPECT_TRUE(above[above.size() - 2].is_edge);
  EXPECT_EQ(above[above.size() - 2].lower, 100.0);

  const auto infinities = axisOf({kInf, -kInf}, {-kInf, kInf, 3, kLinear});
  // Without finite data there is no extent to divide, so three requested steps yield nothing
  // between the two infinities. A multiplicative axis needs a finite positive interior and is
  // refused on the same data.
  ASSERT_EQ(infinities.size(), 2u);
  EXPECT_EQ(infinities[0].kind, IntervalKind::NegInf);
  EXPECT_EQ(infinities[1].kind, IntervalKind::PosInf);
  EXPECT_EQ(errorOf([] {
              axisOf({kInf, -kInf}, {-kInf, kInf, 3, kLog});
            }),
            "multiplicative scaling requires a strictly positive finite interior with end greater than start");

  // Zeros reach into the extent: with {-3, 0} the range ends at 0, so zeros get their partition.
  const auto withZero = axisOf({-3.0, 0.0}, {-kInf, kInf, 2, kLinear});
  EXPECT_TRUE(std::any_of(withZero.begin(), withZero.end(), [](const GridInterval& in) {
    return in.kind == IntervalKind::Finite && in.lower == 0.0 && in.upper == 0.0;
  }));
}

TEST(GridQuery, PartitionCountsStayBounded) {
  const auto values = sampleValues(2000, 61, Signs::Positive);
  for (std::uint32_t steps : {1u, 3u, 17u, 4000000000u}) {
    for (auto scaling : {kLinear, kLog}) {
      const auto axis = axisOf(values, {1e-20, 1e20, steps, scaling});
      // The number of partitions is limited by the steps plus a few extra ones for edges and
      // special values, and also by the 4096 bins of a 12-bit axis. The largest step count still
      // fits 32 bits after adding 5.
      EXPECT_LE(axis.size(), std::min<std::uint64_t>(steps + 5, 4096));
    }
  }
  // The cell limit is the product of the partition counts.
  const GridQuery space(generateBuffer(ConfigWire::Config_3D_Precise, {values, values, values}));
  // A first query with a generous limit reveals the shape. The same request must then fail with
  // one cell too few and pass with exactly as many, so max_cells is inclusive.
  const std::vector<GridAxisSpec> axes(3, GridAxisSpec{1e-10, 1e10, 9, kLog});
  const auto shape = space.getGrid(axes, 1u << 30).shape();
  const auto cells = shape[0] * shape[1] * shape[2];
  EXPECT_EQ(errorOf([&] { space.getGrid(axes, cells - 1); }), "grid cell count exceeds max_cells");
  EXPECT_EQ(space.getGrid(axes, cells).counts.size(), cells);
}

// Multiplicative axes whose end over start passes the double range fall into `steps`
// log-spaced interior partitions like any other, and each value counts in the one that
// holds it. The values are the positive values of the table, one in each bin.
TEST(GridQuery, MultiplicativeAxesBeyondTheDoubleRange) {
  std::vector<double> values;
  for (double v : keldrix::query::detail::binTable(12)->values()) {
    if (v > 0.0) values.push_back(v);
  }
  const GridQuery plane(
      generateBuffer(ConfigWire::Config_2D_Precise, {values, std::vector<double>(values.size(), 1.0)}));
  // The first range spans a ratio of 1e313 and the next two 1e320 and 1e610, all above the largest
  // double of about 1.8e308. The last, with ratio 1e6, is the ordinary case for comparison.
  const struct {
    double min, max;
    std::uint32_t steps;
  } axes[] = {{1e-300, 1e13, 4}, {1e-160, 1e160, 5}, {1e-305, 1e305, 9}, {1e-3, 1e3, 3}};
  for (const auto& axis : axes) {
    SCOPED_TRACE(std::to_string(axis.min) + " .. " + std::to_string(axis.max));
    const auto grid = plane.getGrid({{axis.min, axis.max, axis.steps, kLog}, {1.0, 1.0, 1, kLinear}}, 1000);
    const auto& intervals = grid.axis_intervals[0];
    std::vector<GridInterval> interior;
    std::copy_if(intervals.begin(), intervals.end(), std::back_inserter(interior),
                 [](const GridInterval& in) { return !in.is_edge; });
    ASSERT_EQ(interior.size(), axis.steps);
    // The ends are taken from the interior itself instead of the requested min and max, because
    // edge partitions may cover the bins at the ends of the range. Working with logarithms avoids
    // the quotient that overflows.
    const double a = std::log(interior.front().lower);
    const double b = std::log(interior.back().upper);
    for (std::uint32_t k = 0; k < axis.steps; ++k) {
      // Each partition has to start inside its own log-spaced step. For 1e-3 to 1e3 in 3 steps, a
      // start at 0.15 gives (-1.9 + 6.9) / 13.8 * 3, about 1.09, so it belongs to step 1.
      EXPECT_EQ(std::floor((std::log(interior[k].lower) - a) / (b - a) * axis.steps), k);
      if (k > 0) {
        EXPECT_EQ(interior[k - 1].upper, interior[k].lower);
      }
    }
    std::vector<std::uint64_t> expected(intervals.size(), 0);
    for (double v : values) {
      const auto at =
          std::find_if(intervals.begin(), intervals.end(), [&](const GridInterval& in) { return contains(in, v); });
      // Table values outside the axis match no interval and are left out, just as the query leaves
      // them out.
      if (at != intervals.end()) ++expected[static_cast<std::size_t>(at - intervals.begin())];
    }
    EXPECT_EQ(grid.counts, expected);
  }
}

TEST(GridQuery, CountsTheWorkedPoints) {
  // Three rows are (1, 1), one is (-2, 0) and the last has a NaN in its first column. The NaN row
  // belongs to no cell, so the total is 4 and not 5.
  const GridQuery plane(generateBuffer(ConfigWire::Config_2D_Precise, {{1, 1, 1, -2, kNaN}, {1, 1, 1, 0, 1}}));
  const auto grid = plane.getGrid({{-4, 4, 2, kLinear}, {-4, 4, 2, kLinear}}, 1000);
  const auto cells = grid.materializeRows();
  std::uint64_t total = 0;
  for (const auto& cell : cells) {
    total += cell.count;
    if (contains(cell.bounds[0], 1) && contains(cell.bounds[1], 1)) {
      EXPECT_EQ(cell.count, 3u);
    }
    if (contains(cell.bounds[0], -2) && contains(cell.bounds[1], 0)) {
      EXPECT_EQ(cell.count, 1u);
      // Two steps over [-4, 4] meet at 0, so the interval that holds 0 may not reach into the
      // positive bins.
      EXPECT_EQ(cell.bounds[1].upper, 0.0);
    }
  }
  EXPECT_EQ(total, 4u);
}

// Every row lands in the cell whose intervals hold its values, for random data of every kind
// and random axes; with [-inf, +inf] on every axis no row without NaN is lost.
TEST(GridQuery, EachRowCountsInTheCellThatHoldsIt) {
  for (std::size_t dims = 2; dims <= 4; ++dims) {
    std::vector<std::vector<double>> columns;
    for (std::size_t d = 0; d < dims; ++d) columns.push_back(sampleValues(1500, 70 + d, Signs::Mixed, 0.1));
    const GridQuery query(generateBuffer(wireOf(dims), columns));
    // Each round takes up to eight numbers, two per axis, and the index wraps around after 40.
    // Round 0 ignores them, so the wrap in round 5 brings in numbers that no earlier round used.
    const auto bounds = sampleValues(40, 90 + dims);
    for (std::size_t round = 0; round < 6; ++round) {
      std::vector<GridAxisSpec> axes;
      for (std::size_t d = 0; d < dims; ++d) {
        const double a = bounds[(round * 8 + 2 * d) % bounds.size()];
        const double b = bounds[(round * 8 + 2 * d + 1) % bounds.size()];
        const std::uint32_t steps = 1 + static_cast<std::uint32_t>(round * 3 + d) % 7;
        if (round == 0) {
          axes.push_back({-kInf, kInf, steps, kLinear});
        } else if (round % 3 == 1) {
          // The absolute value makes the start non-negative, and adding the distance between a and
          // b keeps the end from falling below it.
          axes.push_back({std::fabs(std::min(a, b)), std::fabs(std::min(a, b)) + std::fabs(a - b), steps, kLog});
        } else {
          // Odd rounds leave the upper end open and even ones the lower end, so both substitutions
          // of the data extent are mixed with ordinary bounds.
          axes.push_back({round % 2 ? std::min(a, b) : -kInf, round % 2 ? kInf : std::max(a, b), steps, kLinear});
        }
      }
      const auto grid = query.getGrid(axes, 100000000);
      const auto shape = grid.shape();
      std::vector<std::uint64_t> expected(grid.counts.size(), 0);
      std::uint64_t withoutNaN = 0;
      for (std::size_t row = 0; row < columns[0].size(); ++row) {
        std::uint64_t flat = 0;
        bool counted = true;
        for (std::size_t d = 0; d < dims && counted; ++d) {
          const double value = columns[d][row];
          const auto& intervals = grid.axis_intervals[d];
          const auto at = std::find_if(intervals.begin(), intervals.end(),
                                       [&](const GridInterval& in) { return contains(in, value); });
          counted = !std::isnan(value) && at != intervals.end();
          // Folding the indices this way gives the row-major cell number. For a value in no
          // interval the index is one past the end, but counted is then false, which stops the
          // loop and keeps flat from being used.
          flat = flat * shape[d] + static_cast<std::uint64_t>(at - intervals.begin());
        }
        withoutNaN += std::none_of(columns.begin(), columns.end(), [&](const auto& c) { return std::isnan(c[row]); });
        if (counted) ++expected[flat];
      }
      EXPECT_EQ(grid.counts, expected) << dims << " dims, round " << round;
      if (round == 0) {
        // Infinite bounds on every axis cover the whole number line, infinities and zeros
        // included, so only rows with a NaN may be missing from the sum.
        EXPECT_EQ(std::accumulate(grid.counts.begin(), grid.counts.end(), std::uint64_t{0}), withoutNaN);
      }
    }
  }
}

TEST(LinearBucket, IsExactAtBucketBoundaries) {
  using keldrix::query::grid::linearBucket;
  // A value on an inner boundary belongs to the bucket above it: 0.5 in [0, 1] with 2 steps gives
  // 1, and the next smaller double gives 0. The remaining rows are inputs where plain double
  // arithmetic rounds, overflows or loses digits.
  const struct {
    double x, a, b;
    std::uint32_t steps, expected;
  } cases[] = {
      {-1e-17, -1.0, 1.0, 2, 0},  // in doubles -1e-17 + 1 rounds to 1
      {0.0, -1.0, 1.0, 2, 1},
      {0.5, 0.0, 1.0, 2, 1},
      {std::nextafter(0.5, 0.0), 0.0, 1.0, 2, 0},
      {0.1 + 0.2, 0.0, 0.9, 3, 1},  // 0.30000000000000004 is just past a third of 0.9
      {0.0, -1e308, 1e308, 2, 1},   // the width overflows a double
      {std::nextafter(0.0, -1.0), -1e308, 1e308, 2, 0},
      {3e-320, 1e-320, 5e-320, 2, 1},  // subnormals
      {2.9e-320, 1e-320, 5e-320, 2, 0},
      {1.0, 0.0, 1.0, 4, 3},  // the top is clamped to the last bucket
  };
  for (const auto& c : cases) EXPECT_EQ(linearBucket(c.x, c.a, c.b, c.steps), c.expected) << c.x;
}

}  // namespace

namespace {

// Every query parses its buffer whole: a cut payload is refused by its constructor; a buffer
// without rows is no error.
TEST(QueryConstructors, RefuseCutPayloadsAndTakeEmptyTrees) {
  auto cut = generateBuffer(ConfigWire::Config_2D_Precise, {{1.0, 2.0}, {3.0, 4.0}});
  // Dropping six bytes leaves the start of the buffer intact, so the refusal has to come from
  // parsing the payload.
  cut.resize(cut.size() - 6);
  EXPECT_THROW(GridQuery{cut}, std::runtime_error);
  EXPECT_THROW(keldrix::query::bounding_box::BoundingBox{cut}, std::runtime_error);
  EXPECT_THROW(keldrix::query::percentile::Percentile{cut}, std::runtime_error);

  const GridQuery empty(generateBuffer(ConfigWire::Config_2D_Precise, {{}, {}}));
  const auto grid = empty.getGrid({{-kInf, kInf, 3, kLinear}, {0, 1, 3, kLinear}}, 100);
  EXPECT_EQ(grid.axis_intervals[0].size(), 2u);  // no finite values: only the infinities
  EXPECT_TRUE(std::all_of(grid.counts.begin(), grid.counts.end(), [](std::uint64_t c) { return c == 0; }));
}

}  // namespace
