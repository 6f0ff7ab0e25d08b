/*
 * Checks the one-dimensional queries (percentile, CDF, top k, min and max) and the bin tables
 * beneath them. Values are written to a buffer that keeps counts per bin, so a query can place an
 * ordinary value only within its bin, while infinities and signed zeros must come back exactly.
 * Worked cases pin single answers; the differential tests compare with empirical results computed
 * from the raw values and allow one bin of error. binOf supplies the expected bounds from the same
 * table type, whose rules the BinTable test checks separately. The last tests cover agreement
 * between queries and buffers in which two keys decode to one value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "QueryTestData.hpp"
#include "cdf/CDF.hpp"
#include "common/BinKeys.hpp"
#include "meta/Histogram.hpp"
#include "minmax/MinMax.hpp"
#include "percentile/Percentile.hpp"
#include "schema/trie1d/1DxF.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "shared/BinTable.hpp"
#include "shared/QueryLogger.hpp"
#include "topk/TopK.hpp"

namespace {

using keldrix::core::common::ConfigWire;
using keldrix::query::cdf::CDF;
using keldrix::query::meta::Histogram;
using keldrix::query::minmax::MinMax;
using keldrix::query::minmax::MinMaxResult;
using keldrix::query::percentile::Percentile;
using keldrix::query::test::errorOf;
using keldrix::query::test::generateBuffer;
using keldrix::query::test::inBin;
using keldrix::query::test::kInf;
using keldrix::query::test::kNaN;
using keldrix::query::test::sampleValues;
using keldrix::query::test::Signs;
using keldrix::query::topk::TopK;
using keldrix::query::topk::TopKResult;

using OneDimensional = keldrix::query::test::OneDimensionalConfig;
// The worked tests combine tiny() with kConfigs[0], so the first entry has to be the configuration
// of Config_1D_Tiny. With another one in front, the expected bounds would come from the wrong
// table.
constexpr const auto& kConfigs = keldrix::query::test::kOneDimensionalConfigs;

std::vector<char> tiny(const std::vector<double>& values) {
  return generateBuffer(ConfigWire::Config_1D_Tiny, {values});
}

// Goes from the bits of the value to its key and from the key to its bounds. The flag true selects
// the default-mode key; a tiny value may have a different key outside that mode.
keldrix::query::detail::BinBounds binOf(const OneDimensional& config, double value) {
  return keldrix::query::detail::binTable(config.bitLength)
      ->boundsOf(config.key(std::bit_cast<std::uint64_t>(value), true));
}

// Plain == takes -0.0 and 0.0 for equal, so the sign bit is compared too. NaN equals nothing here,
// not even itself.
bool sameValue(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

TEST(Percentile, WorkedAnswers) {
  const OneDimensional& config = kConfigs[0];
  const auto one = binOf(config, 1.5);
  const auto minusOne = binOf(config, -1.0);
  const struct {
    std::vector<double> values;
    double percentile;
    double expected;
  } cases[] = {
      {{}, 50, -kInf},
      {{kNaN, kNaN}, 50, -kInf},
      {{-kInf, -kInf}, 99, -kInf},
      {{kInf, kInf}, 1, kInf},
      {{-0.0, -0.0, 0.0, 0.0}, 50, -0.0},
      {{-0.0, -0.0, 0.0, 0.0}, 60, 0.0},
      {{1.5}, 50, one.lower + 0.5 * (one.upper - one.lower)},
      {{1.5}, 25, one.lower + 0.25 * (one.upper - one.lower)},
      // A negative value's bin ends at the value: (previous value, -1.0].
      {{-1.0}, 50, minusOne.lower + 0.5 * (minusOne.upper - minusOne.lower)},
      {{-1.0, -1.0, -1.0, -1.0}, 100 - 1e-9, minusOne.lower + (1 - 1e-11) * (minusOne.upper - minusOne.lower)},
      {{-kInf, -2.0, -0.0, 0.0, 3.0, kInf}, 40, -0.0},
      // The outermost bins answer their own value.
      {{1.7976931348623157e308}, 50, binOf(config, 1.7976931348623157e308).lower},
      {{-1.7976931348623157e308}, 50, binOf(config, -1.7976931348623157e308).upper},
  };
  for (const auto& c : cases) {
    const Percentile percentile(tiny(c.values));
    // Matching infinities need the direct comparison, since their difference is NaN and would fail
    // the tolerance. The tolerance is relative because expected values reach up to 1.8e308.
    EXPECT_TRUE(sameValue(percentile.getPercentile(c.percentile), c.expected) ||
                std::fabs(percentile.getPercentile(c.percentile) - c.expected) <= 1e-12 * std::fabs(c.expected))
        << c.percentile << " of " << c.values.size() << " values: " << percentile.getPercentile(c.percentile)
        << " != " << c.expected;
  }
}

TEST(Percentile, RefusesOutOfRangeAndOtherConfigurations) {
  const Percentile percentile(tiny({1.0}));
  // Both ends of the range are excluded. NaN compares false with everything, so it is refused only
  // if the check is phrased to catch it.
  for (double p : {0.0, 100.0, -5.0, 150.0, kNaN}) {
    EXPECT_EQ(errorOf([&] { percentile.getPercentile(p); }), "Percentile must be greater than 0 and less than 100.");
  }
  for (auto wire : {ConfigWire::Config_2D_Precise, ConfigWire::Config_2D_Fast}) {
    // The constructor accepts a 2-D buffer; the dimension check happens when a percentile is asked
    // for. Broken magic bytes, in contrast, already fail in the constructor.
    const Percentile other(generateBuffer(wire, {{1.0}, {2.0}}));
    EXPECT_EQ(errorOf([&] { other.getPercentile(50); }), "Unsupported dimensions or bit length.");
  }
  auto corrupt = tiny({1.0, 2.0});
  corrupt[0] = 'X';
  EXPECT_EQ(errorOf([&] { Percentile bad(corrupt); }), "Invalid Keldrix magic bytes");
}

// The values without NaN along the number line.
std::vector<double> ordered(std::vector<double> values) {
  // NaN values are not counted by the queries, so they have to go before the size of this vector
  // serves as the total.
  std::erase_if(values, [](double v) { return std::isnan(v); });
  // Sorting with < would leave -0.0 and 0.0 in arbitrary order, yet the percentile test tells the
  // two apart.
  std::sort(values.begin(), values.end(), [](double a, double b) {
    return keldrix::query::detail::numberLineOrder(a) < keldrix::query::detail::numberLineOrder(b);
  });
  return values;
}

// The empirical quantile of inverted_cdf: the smallest value whose share of the data reaches p.
double invertedCdf(const std::vector<double>& ordered, double percentile) {
  // With four values and 60 percent the target is 2.4, rounded up to 3, which is index 2. The
  // vector must not be empty and the percentile must be above 0; otherwise the rounded target is 0
  // and the index wraps around.
  const double target = (percentile / 100.0) * static_cast<double>(ordered.size());
  return ordered[static_cast<std::size_t>(std::ceil(target)) - 1];
}

// Purely negative and purely positive samples exercise the two sign rules of the bins separately.
// The last sample adds enough -inf and -0.0 for percentiles to land on special values.
std::vector<std::vector<double>> differentialSamples() {
  auto all = sampleValues(20000, 1, Signs::Mixed, 0.05);
  all.insert(all.end(), 50, -kInf);
  all.insert(all.end(), 70, -0.0);
  return {sampleValues(20000, 2, Signs::Mixed), sampleValues(20000, 3, Signs::Negative),
          sampleValues(20000, 4, Signs::Positive), all};
}

TEST(Percentile, WithinOneBinOfTheEmpiricalQuantile) {
  const double percentiles[] = {0.001, 0.1, 1, 10, 25, 33.3, 50, 66.7, 75, 90, 99, 99.9, 99.999};
  for (const auto& values : differentialSamples()) {
    const auto sorted = ordered(values);
    for (const auto& config : kConfigs) {
      const Percentile percentile(generateBuffer(config.wire, {values}));
      for (double p : percentiles) {
        const double expected = invertedCdf(sorted, p);
        const double answer = percentile.getPercentile(p);
        // Infinities and zeros are counted apart from the bins, so there is no bin width to excuse
        // a difference.
        if (!std::isfinite(expected) || expected == 0.0) {
          EXPECT_TRUE(sameValue(answer, expected)) << p << ": " << answer << " != " << expected;
          continue;
        }
        // The buffer no longer knows where in the bin the values lay, so any answer between the
        // bounds is accepted, both ends included.
        const auto bin = binOf(config, expected);
        EXPECT_TRUE(bin.lower <= answer && answer <= bin.upper)
            << config.bitLength << " bits, p" << p << ": " << answer << " outside [" << bin.lower << ", " << bin.upper
            << "] of " << expected;
      }
    }
  }
}

// The eight values of zeros make the steps easy to read: one -inf gives 1/8, two -0.0 raise it to
// 3/8 and three 0.0 to 6/8. Halfway through the bin of 1.5 half of its single count is added,
// which gives 6.5/8. The signs of zero are separate steps, so CDF(-0.0) leaves out the 0.0 values.
TEST(CDF, WorkedAnswers) {
  const auto one = binOf(kConfigs[0], 1.5);
  const auto minusOne = binOf(kConfigs[0], -1.0);
  const std::vector<double> zeros = {-kInf, -0.0, -0.0, 0.0, 0.0, 0.0, 1.5, kInf};
  const struct {
    std::vector<double> values;
    double x;
    bool interpolate;
    double expected;
  } cases[] = {
      {{}, 1.0, true, 0.0},
      {{kNaN}, kInf, false, 0.0},
      {zeros, kInf, false, 1.0},
      {zeros, -kInf, true, 1.0 / 8},
      {zeros, -0.0, false, 3.0 / 8},
      {zeros, 0.0, false, 6.0 / 8},
      {zeros, 1.5, true, 6.0 / 8},         // the lower end of a bin adds nothing
      {zeros, one.upper, false, 7.0 / 8},  // its upper end counts it in full
      {zeros, one.lower + 0.5 * (one.upper - one.lower), true, 6.5 / 8},
      {zeros, kNaN, false, 1.0 / 8},
      // All values -1.0: their bin ends at -1.0, so CDF(-1.0) counts them all.
      {{-1.0, -1.0}, -1.0, false, 1.0},
      {{-1.0, -1.0}, -1.0, true, 1.0},
      {{-1.0, -1.0}, minusOne.lower, true, 0.0},
      {{-1.0, -1.0}, minusOne.lower + 0.25 * (minusOne.upper - minusOne.lower), true, 0.25},
      // Past the largest value, whose bin is unbounded above: no share.
      {{1.7976931348623157e308}, 1.79e308, true, 0.0},
      // Inside the most negative bin, unbounded below: no share.
      {{-1.7976931348623157e308}, -1.79e308, true, 0.0},
  };
  for (const auto& c : cases) {
    const CDF cdf(tiny(c.values));
    EXPECT_NEAR(cdf.getCDF(c.x, c.interpolate), c.expected, 1e-12) << c.x << (c.interpolate ? " interpolated" : "");
  }
  // A NaN argument gives NaN only when interpolating; without interpolation the table above
  // expects 1/8, which equals the share of -inf in this data.
  EXPECT_TRUE(std::isnan(CDF(tiny(zeros)).getCDF(kNaN, true)));
  EXPECT_EQ(errorOf([] {
              CDF(generateBuffer(ConfigWire::Config_2D_Precise, {{1.0}, {2.0}})).getCDF(1, false);
            }),
            "Unsupported dimensions or bit length.");
}

// Without interpolation a bin counts in full or not at all, and with it in part, so the result can
// miss the empirical share by no more than the mass of the bin that holds x.
TEST(CDF, WithinOneBinsMassOfTheEmpiricalCdf) {
  using keldrix::query::detail::numberLineOrder;
  for (const auto& values : differentialSamples()) {
    std::vector<std::uint64_t> ordered;
    for (double v : values) {
      if (!std::isnan(v)) ordered.push_back(numberLineOrder(v));
    }
    std::sort(ordered.begin(), ordered.end());
    const double n = static_cast<double>(ordered.size());
    // Random probes often hit empty bins, so 300 values of the data itself are added to reach
    // populated ones. That requires samples of at least 300 values.
    auto probes = sampleValues(300, 9, Signs::Mixed, 0.1);
    probes.insert(probes.end(), values.begin(), values.begin() + 300);
    for (const auto& config : kConfigs) {
      // The masses are collected anew for each configuration, because keys of different bit
      // lengths group the values differently.
      std::map<std::uint32_t, double> binMass;
      for (double v : values) {
        if (std::isfinite(v) && v != 0.0) binMass[config.key(std::bit_cast<std::uint64_t>(v), true)] += 1;
      }
      const CDF cdf(generateBuffer(config.wire, {values}));
      for (double x : probes) {
        if (std::isnan(x)) continue;
        // The distance to the upper bound is the number of values at or below x. In number-line
        // order this keeps -0.0 below 0.0.
        const auto atOrBelow = std::upper_bound(ordered.begin(), ordered.end(), numberLineOrder(x)) - ordered.begin();
        const double empirical = static_cast<double>(atOrBelow) / n;
        const bool special = !std::isfinite(x) || x == 0.0;
        // Looking up a key that is not in the map yields 0, so a probe in an empty bin has to
        // match the empirical share up to rounding, just like zeros and infinities.
        const double mass = special ? 0.0 : binMass[config.key(std::bit_cast<std::uint64_t>(x), true)] / n;
        for (bool interpolate : {false, true}) {
          EXPECT_NEAR(cdf.getCDF(x, interpolate), empirical, mass + 1e-12)
              << config.bitLength << " bits at " << x << (interpolate ? " interpolated" : "");
        }
      }
    }
  }
}

// Turns results into tuples that gtest can compare and print. Tuple equality does not see the sign
// of a zero, so tests that care check the sign bit as well.
std::vector<std::tuple<double, double, unsigned>> listed(const std::vector<TopKResult>& results) {
  std::vector<std::tuple<double, double, unsigned>> out;
  for (const auto& r : results) out.emplace_back(r.getLowerBound(), r.getUpperBound(), r.getCount());
  return out;
}

TEST(TopK, TakesPlacesFromTheTopUntilTheTarget) {
  const auto one = binOf(kConfigs[0], 1.5);
  const auto two = binOf(kConfigs[0], -2.0);
  const std::vector<double> everything = {kInf, 1.5, 1.5, 0.0, -0.0, -2.0, -kInf, kNaN};
  using Listed = std::vector<std::tuple<double, double, unsigned>>;
  const struct {
    std::vector<double> values;
    double k;
    Listed expected;
  } cases[] = {
      {everything,
       100,
       {{kInf, kInf, 1},
        {one.lower, one.upper, 2},
        {0.0, 0.0, 1},
        {-0.0, -0.0, 1},
        {two.lower, two.upper, 1},
        {-kInf, -kInf, 1}}},
      {everything, 1e-9, {{kInf, kInf, 1}}},                           // never fewer than one
      {everything, 15, {{kInf, kInf, 1}}},                             // N = 7, T = 1
      {everything, 35, {{kInf, kInf, 1}, {one.lower, one.upper, 2}}},  // T = 2; the bin overshoots
      {{kInf, kInf}, 50, {{kInf, kInf, 2}}},
      {{0.0, 0.0, 0.0, -0.0, -0.0}, 50, {{0.0, 0.0, 3}}},
      {{0.0, 0.0, 0.0, -0.0, -0.0}, 100, {{0.0, 0.0, 3}, {-0.0, -0.0, 2}}},
      {{}, 100, {}},
  };
  for (const auto& c : cases) {
    const auto top = TopK(tiny(c.values)).getTopK(c.k);
    EXPECT_EQ(listed(top), c.expected) << c.k;
    for (const auto& item : top) {
      // Only special places have equal bounds, since the lower end of a real bin is strictly below
      // its upper end. They have no key and carry 0xFFFFFFFF instead.
      const bool special = item.getLowerBound() == item.getUpperBound();
      EXPECT_EQ(item.getInternalRepresentation() == 0xFFFFFFFFu, special);
    }
  }
  // Zeros sit between the last negative and the first non-negative bin.
  const auto signs = listed(TopK(tiny({-0.0, 0.0, -1.0, 1.0})).getTopK(100));
  ASSERT_EQ(signs.size(), 4u);
  // From the top the places are 1.0, 0.0, -0.0 and -1.0, so index 2 has to carry the negative
  // sign.
  EXPECT_TRUE(std::signbit(std::get<0>(signs[2])));
  EXPECT_EQ(std::get<1>(signs[3]), -1.0);
}

TEST(TopK, LogsAndRefusesBadRequests) {
  const TopK top(tiny({1.0}));
  for (double k : {0.0, -1.0, 100.5, kNaN}) {
    // A bad request both throws and logs to standard output. The capture has to start before the
    // call, and each start needs its matching GetCapturedStdout before the next round.
    testing::internal::CaptureStdout();
    EXPECT_EQ(errorOf([&] { top.getTopK(k); }), "k must be a percentage greater than 0 and less than or equal to 100.");
    const auto logged = testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("[keldrix-query]"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Invalid k value: " + fmt::format("{}", k) + ". Must be 0 < k <= 100."), std::string::npos)
        << logged;
  }
  const TopK plane(generateBuffer(ConfigWire::Config_2D_Precise, {{1.0}, {2.0}}));
  testing::internal::CaptureStdout();
  EXPECT_EQ(errorOf([&] { plane.getTopK(50); }), "Unsupported dimensions or bit length.");
  // The logged pair is dimensions x bits per dimension, here 2 and 12.
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Unsupported dimensions or bit length: 2x12"),
            std::string::npos);
}

std::vector<std::tuple<double, double, unsigned>> listed(const std::vector<MinMaxResult>& results) {
  std::vector<std::tuple<double, double, unsigned>> out;
  for (const auto& r : results) out.emplace_back(r.getLowerBound(), r.getUpperBound(), r.getBinCount());
  return out;
}

// getMin and getMax rank places by how many values they hold, while getMinValue and getMaxValue
// rank them by position on the number line. In the first data set -2.0 and 3.0 hold one value each
// and tie for the fewest, 7.0 holds five, and the smallest value is still -2.0.
TEST(MinMax, ExtremeCountsAndValues) {
  const auto bin = [](double value) {
    const auto bounds = binOf(kConfigs[0], value);
    return std::tuple<double, double, unsigned>{bounds.lower, bounds.upper, 0};
  };
  const auto with = [](std::tuple<double, double, unsigned> place, unsigned count) {
    std::get<2>(place) = count;
    return place;
  };
  const MinMax mixed(tiny({3.0, -2.0, 7.0, 7.0, 7.0, 7.0, 7.0}));
  // The decltype only names the vector type for the expected list and calls nothing. The outer
  // parentheses keep the commas from splitting the macro arguments.
  EXPECT_EQ(listed(mixed.getMin()), (decltype(listed(mixed.getMin())){with(bin(-2.0), 1), with(bin(3.0), 1)}));
  EXPECT_EQ(listed(mixed.getMax()), (decltype(listed(mixed.getMax())){with(bin(7.0), 5)}));
  EXPECT_EQ(listed(mixed.getMinValue()), (decltype(listed(mixed.getMin())){with(bin(-2.0), 1)}));
  EXPECT_EQ(listed(mixed.getMaxValue()), (decltype(listed(mixed.getMin())){with(bin(7.0), 5)}));

  const MinMax tied(tiny({-kInf, -kInf, 4.0, 4.0}));
  // Infinities take part in the ranking like bins, so a tie between -inf and 4.0 returns both, in
  // ascending order.
  EXPECT_EQ(listed(tied.getMax()), (decltype(listed(tied.getMax())){{-kInf, -kInf, 2}, with(bin(4.0), 2)}));

  const MinMax zeros(tiny({0.0, -0.0, -0.0}));
  // The tuple comparison below cannot tell -0.0 from 0.0, so the sign bits are checked on their
  // own: -0.0 is the minimum and 0.0 the maximum.
  EXPECT_TRUE(std::signbit(std::get<0>(listed(zeros.getMinValue())[0])));
  EXPECT_EQ(listed(zeros.getMinValue())[0], (std::tuple<double, double, unsigned>{-0.0, -0.0, 2}));
  EXPECT_FALSE(std::signbit(std::get<0>(listed(zeros.getMaxValue())[0])));

  const MinMax infinite(tiny({kInf}));
  EXPECT_EQ(listed(infinite.getMinValue()), listed(infinite.getMaxValue()));
  EXPECT_EQ(std::get<0>(listed(infinite.getMinValue())[0]), kInf);

  const MinMax empty(tiny({kNaN}));
  // Data without a countable value gives empty lists and no error, so callers must check before
  // taking the first element.
  EXPECT_TRUE(empty.getMin().empty() && empty.getMax().empty() && empty.getMinValue().empty() &&
              empty.getMaxValue().empty());

  const MinMax space(generateBuffer(ConfigWire::Config_3D_Precise, {{1.0}, {2.0}, {3.0}}));
  // The four methods share one signature, so a list of member pointers can run the same refusal
  // check on each.
  for (const auto& method : {&MinMax::getMin, &MinMax::getMax, &MinMax::getMinValue, &MinMax::getMaxValue}) {
    EXPECT_EQ(errorOf([&] { (space.*method)(); }), "Unsupported dimensions or bit length.");
  }
}

TEST(MinMax, UpdatesKeepTiesAndReplaceOnBetterCounts) {
  std::vector<MinMaxResult> results;
  std::uint32_t best = 0;
  // Traced through: 2 becomes the best, 0 is ignored, 2 ties, 5 clears the list, 1 is ignored and
  // 5 ties. Two results remain.
  for (std::uint32_t count : {2u, 0u, 2u, 5u, 1u, 5u})
    keldrix::query::minmax::updateMaxResults(results, best, 1, 2, count);
  EXPECT_EQ(best, 5u);
  EXPECT_EQ(results.size(), 2u);
  best = UINT32_MAX;
  results.clear();
  // The best count starts at the largest integer so that the first real count wins. A count of 0
  // means an empty bin and must be skipped, or it would beat every populated one: 4 is replaced by
  // 3, 9 is ignored, and the second 3 ties.
  for (std::uint32_t count : {4u, 0u, 3u, 9u, 3u}) keldrix::query::minmax::updateMinResults(results, best, 1, 2, count);
  EXPECT_EQ(best, 3u);
  EXPECT_EQ(results.size(), 2u);
}

// Thirteen bits give 8192 positions, 0 to 8191. Position 8192 is one past the end and stands for
// +inf in the value and bound lookups, whereas the bit and representation lookups refuse it.
TEST(Histogram, TableLookupsAndBounds) {
  const Histogram table(13);
  ASSERT_EQ(table.getBinCount(), 8192u);
  EXPECT_EQ(table.getBinIndex(kInf), 8192u);
  EXPECT_EQ(table.getBinIndex(kNaN), 0u);
  EXPECT_EQ(table.getFPNumber(8192), kInf);
  EXPECT_EQ(table.getBinLowerBound(8192), kInf);
  EXPECT_EQ(table.getBinUpperBound(8191), kInf);
  EXPECT_EQ(table.getBinLowerBound(0), -kInf);
  for (auto position : {0ul, 100ul, 4000ul, 4200ul, 8191ul}) {
    const double value = table.getFPNumber(position);
    // A negative value is the upper end of its bin and a non-negative one the lower end, so the
    // sign decides which bound has to equal the table value.
    const double own = std::signbit(value) ? table.getBinUpperBound(position) : table.getBinLowerBound(position);
    EXPECT_EQ(own, value);
    EXPECT_EQ(table.getSignBit(position), std::signbit(value) ? 1 : 0);
    EXPECT_EQ(table.getExponentSignBit(position), std::fabs(value) < 1.0 ? 1 : 0);
  }
  const auto bins = table.getBins();
  EXPECT_TRUE(std::is_sorted(bins.begin(), bins.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
  for (const auto& method : {&Histogram::getSignBit, &Histogram::getExponentSignBit}) {
    EXPECT_EQ(errorOf([&] { (table.*method)(8192); }), "Index out of bounds");
  }
  EXPECT_EQ(errorOf([&] { table.getInternalRepresentation(8192); }), "Index out of bounds");
}

TEST(Histogram, UndecodableLengthsHoldZeros) {
  testing::internal::CaptureStdout();
  const Histogram fast(10);
  const auto printed = testing::internal::GetCapturedStdout();
  // The message is printed once per bin, and 10 bits make 1024 bins. The object can still be used,
  // with each bin holding 0.0; only lengths above 20 throw.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1024);
  EXPECT_EQ(printed.substr(0, 19), "Invalid bit length\n");
  const auto bins = fast.getBins();
  ASSERT_EQ(bins.size(), 1024u);
  EXPECT_TRUE(std::all_of(bins.begin(), bins.end(), [](const auto& bin) { return bin.first == 0.0; }));
  EXPECT_EQ(errorOf([] { Histogram(64); }), "bin table bit length must be at most 20, got 64");
}

TEST(QueryLogger, IsMadeOnce) { EXPECT_EQ(keldrix::query::logger(), keldrix::query::logger()); }

}  // namespace

namespace {

// Over every table: a negative value is the upper end of its bin, any other the lower end;
// the other end is the next distinct value (infinite past the ends); equal values share
// their bounds, and the ends rise along the table.
TEST(BinTable, BoundsFollowTheSignRule) {
  using keldrix::query::detail::numberLineOrder;
  for (unsigned bits : {12u, 13u, 16u, 20u}) {
    const auto table = keldrix::query::detail::binTable(bits);
    // Zero is the smallest unsigned rank, so the first entry passes the rising check without a
    // special case.
    std::uint64_t previousUpper = 0;
    for (std::size_t p = 0; p < table->size(); ++p) {
      const double value = table->valueAt(p);
      const auto bounds = table->boundsAt(p);
      if (std::signbit(value)) {
        // ASSERT ends the test at the first failure; EXPECT could print a message for each entry
        // of a large table.
        ASSERT_EQ(bounds.upper, value) << bits << " bits at " << p;
        ASSERT_LT(bounds.lower, value);
      } else {
        ASSERT_EQ(bounds.lower, value) << bits << " bits at " << p;
        ASSERT_GT(bounds.upper, value);
      }
      // The sign is compared too because -0.0 == 0.0: the two zeros are different places and have
      // different bounds.
      if (p > 0 && table->valueAt(p - 1) == value && std::signbit(table->valueAt(p - 1)) == std::signbit(value)) {
        ASSERT_EQ(table->boundsAt(p - 1).lower, bounds.lower);
        ASSERT_EQ(table->boundsAt(p - 1).upper, bounds.upper);
      }
      // Equal ranks are allowed, since entries with the same value share their upper end.
      ASSERT_GE(numberLineOrder(bounds.upper), previousUpper);
      previousUpper = numberLineOrder(bounds.upper);
      // Key and position must undo each other even where several keys decode to the same value.
      ASSERT_EQ(table->positionOf(table->keyAt(p)), p);
    }
    EXPECT_EQ(table->boundsAt(0).lower, -kInf);
    EXPECT_EQ(table->boundsAt(table->size() - 1).upper, kInf);
  }
  // The -0.0 bins of 16 and 20 bits reach down to the largest negative value.
  const auto table = keldrix::query::detail::binTable(20);
  const auto values = table->values();
  // The search matches either zero, so finding a negative sign also shows that the -0.0 entries
  // come before the 0.0 ones.
  const auto negativeZero = std::find_if(values.begin(), values.end(), [](double v) { return v == 0.0; });
  ASSERT_TRUE(std::signbit(*negativeZero));
  const auto position = static_cast<std::size_t>(negativeZero - values.begin());
  EXPECT_EQ(table->boundsAt(position).lower, values[position - 1]);
  EXPECT_LT(values[position - 1], 0.0);
}

}  // namespace

namespace {

// On random data of every kind: k = 100 lists every populated place from the top, its counts
// add up to all counted values, and the extreme places of MinMax are its two ends.
TEST(OneDimensionalQueries, AgreeOnEveryPlace) {
  auto values = sampleValues(5000, 17, Signs::Mixed, 0.05);
  for (const auto& config : kConfigs) {
    const auto buffer = generateBuffer(config.wire, {values});
    const auto top = TopK(buffer).getTopK(100);
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < top.size(); ++i) {
      total += top[i].getCount();
      if (i > 0) {
        using keldrix::query::detail::numberLineOrder;
        // Both bounds are compared because a special place has zero width and may share a bound
        // with the bin next to it.
        EXPECT_LE(numberLineOrder(top[i].getUpperBound()), numberLineOrder(top[i - 1].getUpperBound()));
        EXPECT_LE(numberLineOrder(top[i].getLowerBound()), numberLineOrder(top[i - 1].getLowerBound()));
      }
    }
    EXPECT_EQ(total, static_cast<std::uint64_t>(
                         std::count_if(values.begin(), values.end(), [](double v) { return !std::isnan(v); })));
    const MinMax extremes(buffer);
    EXPECT_EQ(extremes.getMaxValue()[0].getLowerBound(), top.front().getLowerBound());
    // The last listed place is the lowest, so its bounds belong to the minimum, as those of the
    // first belong to the maximum.
    EXPECT_EQ(extremes.getMinValue()[0].getUpperBound(), top.back().getUpperBound());
    std::uint32_t largest = 0;
    for (const auto& place : top) largest = std::max(largest, place.getCount());
    EXPECT_EQ(extremes.getMax()[0].getBinCount(), largest);
    // The tolerance is 0: at +inf the counted share must be exactly 1, with no rounding left over.
    EXPECT_NEAR(CDF(buffer).getCDF(kInf, false), 1.0, 0.0);
  }
}

}  // namespace

namespace {

using keldrix::query::detail::numberLineOrder;

// A percentile whose share of the total underflows to 0 still asks for the first counted
// value: the start of the first populated place, never -inf unless -inf was counted.
TEST(Percentile, TinyPercentilesLandOnTheFirstPopulatedPlace) {
  const OneDimensional& config = kConfigs[0];
  const double largest = 1.7976931348623157e308;
  const struct {
    std::vector<double> values;
    double expected;
  } cases[] = {
      {{42.0, 43.0, 44.0}, binOf(config, 42.0).lower},
      {{-3.0, 5.0, 5.0}, binOf(config, -3.0).lower},
      {{-largest, 1.0}, binOf(config, -largest).upper},  // unbounded below: its own value
      {{-0.0, 0.0, 1.0}, -0.0},
      {{0.0, 1.0}, 0.0},
      {{kInf, kInf}, kInf},
      {{kNaN, 7.0}, binOf(config, 7.0).lower},
      {{-kInf, 1.0}, -kInf},
  };
  for (const auto& c : cases) {
    const Percentile percentile(tiny(c.values));
    // Divided by 100, the first two percentiles underflow to 0, while 2.5e-322 rounds to the
    // smallest positive double. Both sides of that limit have to give the same answer.
    for (double p : {std::numeric_limits<double>::denorm_min(), 1e-322, 2.5e-322}) {
      EXPECT_TRUE(sameValue(percentile.getPercentile(p), c.expected))
          << p << " of " << c.values.size() << " values: " << percentile.getPercentile(p) << " != " << c.expected;
    }
  }
}

// A 1DxF or 1DxP buffer holding values counted in default mode and others counted outside
// it, as a merge of two such builds gives: tiny values then fall on two keys of one value.
struct TwoModeBuild {
  unsigned bitLength;
  std::uint32_t (*key)(std::uint64_t, bool);
  std::function<std::vector<char>(const std::vector<double>&, const std::vector<double>&)> build;
};

// Root is deduced from the trie and from both function pointers, so the compiler rejects an insert
// or write function that belongs to another node type.
template <class Root>
std::vector<char> countInBothModes(std::unique_ptr<Root> root,
                                   void (*insert)(Root*, std::uint64_t, std::uint64_t&, bool),
                                   std::vector<char> (*write)(const std::unique_ptr<Root>&, const SpecialCounts&,
                                                              std::uint64_t, bool),
                                   const std::vector<double>& inDefaultMode, const std::vector<double>& outside) {
  // One running byte count goes by reference through both loops and then to write, so it must not
  // be reset between them.
  std::uint64_t bytes = 0;
  for (double v : inDefaultMode) insert(root.get(), std::bit_cast<std::uint64_t>(v), bytes, true);
  for (double v : outside) insert(root.get(), std::bit_cast<std::uint64_t>(v), bytes, false);
  // The special counts are empty, and the values are inserted straight into the trie. For this
  // reason the inputs have to be finite and non-zero.
  return write(root, SpecialCounts{}, bytes, true);
}

// The bit length, key function, root, insert and serialization in a row must agree, because the
// test looks up bounds with the key function in the table of that bit length.
const TwoModeBuild kTwoModeBuilds[] = {
    {16, createInternal16Bit,
     [](const auto& a, const auto& b) {
       return countInBothModes(CreateParentNode_16(), createAndInsertFP16, execSerialization_TrieNode16, a, b);
     }},
    {20, createInternal20Bit,
     [](const auto& a, const auto& b) {
       return countInBothModes(CreateParentNode_20(), createAndInsertFP20, execSerialization_TrieNode20, a, b);
     }},
};

// Finite non-zero values in default mode and outside it; the tiny ones share a value
// across their two keys.
const std::pair<std::vector<double>, std::vector<double>> kTwoModeValues[] = {
    {{2e-308, 2e-308, 2e-308, 2e-308}, {2e-308, 2e-308, 2e-308, 2e-308}},
    {{2e-308, 2e-308, 2e-308}, {2e-308}},
    {{1e-310, 2e-309, 3e-308, 1.5, 7.0}, {1e-310, 2e-309, 3e-308, 3e-308, 1.5}},
    {{-2e-308, -1e-309, -3e-310, 2e-308, 1.0}, {-2e-308, -2e-308, -1e-309, 2e-308}},
};

// Keys that decode to one value are one place of the line: percentiles rise with p, the CDF
// rises with x, and the interpolated CDF of a percentile gives back its share.
TEST(OneDimensionalQueries, KeysOfOneValueAreOnePlace) {
  std::vector<double> percentiles = {1e-9, 0.001};
  // The list has to be ascending, since each answer is compared with the one before it.
  for (double p = 0.5; p < 100; p += 0.5) percentiles.push_back(p);
  percentiles.push_back(99.999);
  for (const auto& build : kTwoModeBuilds) {
    const auto table = keldrix::query::detail::binTable(build.bitLength);
    for (const auto& [inDefaultMode, outside] : kTwoModeValues) {
      SCOPED_TRACE(std::to_string(build.bitLength) + " bits, " + std::to_string(inDefaultMode.size()) + " + " +
                   std::to_string(outside.size()) + " values");
      const auto buffer = build.build(inDefaultMode, outside);
      const Percentile percentile(buffer);
      const CDF cdf(buffer);
      double previous = -kInf;
      for (double p : percentiles) {
        const double answer = percentile.getPercentile(p);
        EXPECT_LE(numberLineOrder(previous), numberLineOrder(answer))
            << "p" << p << ": " << answer << " < " << previous;
        previous = answer;
        // The round trip works because the data holds no zeros or infinities, where the CDF jumps
        // and many percentiles share one answer. With all eight values in one bin, 50 percent
        // gives its middle, and the CDF there is 0.5 again.
        EXPECT_NEAR(cdf.getCDF(answer, true), p / 100, 1e-9) << "p" << p << " at " << answer;
      }
      // Probes at the ends of every populated bin and inside it, along the line.
      std::vector<double> probes;
      for (const auto* values : {&inDefaultMode, &outside}) {
        for (double v : *values) {
          // Comparing the address tells which list is being read and so selects the key mode of
          // its values.
          const auto bounds = table->boundsOf(build.key(std::bit_cast<std::uint64_t>(v), values == &inDefaultMode));
          // The shares 0 and 1 hit the bin ends exactly, where neighbouring places meet. Both
          // bounds are finite for these values, so the interpolation is defined.
          for (double share : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            probes.push_back(bounds.lower + share * (bounds.upper - bounds.lower));
          }
        }
      }
      std::sort(probes.begin(), probes.end(),
                [](double a, double b) { return numberLineOrder(a) < numberLineOrder(b); });
      for (bool interpolate : {false, true}) {
        // The running share starts anew for each mode, because each makes its own pass over the
        // probes from the lowest one up.
        double below = 0.0;
        for (double x : probes) {
          const double share = cdf.getCDF(x, interpolate);
          EXPECT_LE(below, share) << x << (interpolate ? " interpolated" : "");
          below = share;
        }
      }
    }
  }
}

}  // namespace
