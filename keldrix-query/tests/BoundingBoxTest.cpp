#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>

#include "QueryTestData.hpp"
#include "bounding-box/BoundingBox.hpp"
#include "common/BinKeys.hpp"
#include "common/BitCodec.hpp"
#include "io/KeldrixReader.hpp"

namespace {

using keldrix::core::common::ConfigWire;
using keldrix::query::bounding_box::BoundingBox;
using keldrix::query::bounding_box::BoundingBoxBinIndices2D;
using keldrix::query::bounding_box::BoundingBoxBinIndices3D;
using keldrix::query::bounding_box::BoundingBoxCoordinate2D;
using keldrix::query::bounding_box::BoundingBoxCoordinate3D;
using keldrix::query::bounding_box::BoxCounts2D;
using keldrix::query::meta::Histogram;
using keldrix::query::test::errorOf;
using keldrix::query::test::generateBuffer;
using keldrix::query::test::kInf;
using keldrix::query::test::kNaN;
using keldrix::query::test::Signs;

const Histogram& table() {
  static const Histogram histogram(12);
  return histogram;
}
std::size_t positionOf(double value) { return table().getBinIndex(value); }

// Where a value lies on one axis: a bin, by its interval in the table, or a point (a zero or
// an infinity).
struct Place {
  double lower, upper;
  bool negativeBin;
};
Place findPlace(double value) {
  if (value == 0.0 || std::isinf(value)) return {value, value, false};
  const std::uint32_t prefix = (std::uint32_t{std::signbit(value)} << 1) | std::uint32_t{std::fabs(value) < 1.0};
  const double binValue =
      reConstruct<double>((prefix << 10) | createInternal10Bit(std::bit_cast<std::uint64_t>(value), true), 12);
  const std::size_t position = positionOf(binValue);
  return {table().getBinLowerBound(position), table().getBinUpperBound(position), std::signbit(binValue)};
}
Place placeOf(double value) {
  static std::unordered_map<std::uint64_t, Place> found;
  const auto [at, fresh] = found.try_emplace(std::bit_cast<std::uint64_t>(value));
  if (fresh) at->second = findPlace(value);
  return at->second;
}
bool isPoint(const Place& place) { return place.lower == place.upper; }
bool liesInside(const Place& place, double min, double max) { return min <= place.lower && place.upper <= max; }
bool meets(const Place& place, double min, double max) {
  if (isPoint(place)) return liesInside(place, min, max);
  return place.negativeBin ? place.lower < max && place.upper >= min : place.lower <= max && place.upper > min;
}
// The outer edges of the bin that holds a bound; the bound itself where no bin holds it.
std::pair<double, double> holdingBin(double bound) {
  for (std::size_t p = 0; p < table().getBinCount(); ++p) {
    const double lower = table().getBinLowerBound(p);
    const double upper = table().getBinUpperBound(p);
    if (keldrix::query::test::inBin(bound, lower, upper)) return {lower, upper};
  }
  return {bound, bound};
}

template <class Box>
std::vector<double> sidesOf(const Box& box, unsigned dims) {
  std::vector<double> sides;
  for (unsigned axis = 0; axis < dims; ++axis) sides.insert(sides.end(), {box.getMin(axis), box.getMax(axis)});
  return sides;
}

// Checks an answer against the rows themselves: inside counts the rows whose places lie in the
// box on every axis, around those whose places meet it, and the rows truly in the box lie
// between the two. The first box spans the outer edges of the places counted inside; the
// second reaches from the bin that holds each minimum to the bin that holds each maximum, and
// holds every place counted around.
template <class Query, class Answer>
void expectBracket(const std::vector<std::vector<double>>& columns, const Query& query, const Answer& answer) {
  const auto dims = static_cast<unsigned>(columns.size());
  const auto& [insideBox, insideCount] = answer.first;
  const auto& [aroundBox, aroundCount] = answer.second;
  const auto around = sidesOf(aroundBox, dims);
  std::uint64_t insideRows = 0, aroundRows = 0, trueRows = 0;
  bool holdsAround = true;
  std::vector<double> extent;
  std::vector<double> expectedAround;
  for (unsigned axis = 0; axis < dims; ++axis) {
    extent.insert(extent.end(), {kInf, -kInf});
    expectedAround.insert(expectedAround.end(),
                          {holdingBin(query.getMin(axis)).first, holdingBin(query.getMax(axis)).second});
  }
  for (std::size_t row = 0; row < columns[0].size(); ++row) {
    bool isInside = true, isAround = true, isTrue = true;
    std::vector<Place> places;
    for (unsigned axis = 0; axis < dims; ++axis) {
      const double value = columns[axis][row];
      const double min = query.getMin(axis), max = query.getMax(axis);
      if (std::isnan(value)) {
        isInside = isAround = isTrue = false;
        break;
      }
      isTrue = isTrue && min <= value && value <= max;
      places.push_back(placeOf(value));
      isInside = isInside && liesInside(places.back(), min, max);
      isAround = isAround && meets(places.back(), min, max);
    }
    for (unsigned axis = 0; axis < dims && isAround; ++axis) {
      holdsAround = holdsAround && around[2 * axis] <= places[axis].lower && places[axis].upper <= around[2 * axis + 1];
      if (!isInside) continue;
      extent[2 * axis] = std::min(extent[2 * axis], places[axis].lower);
      extent[2 * axis + 1] = std::max(extent[2 * axis + 1], places[axis].upper);
    }
    insideRows += isInside;
    aroundRows += isAround;
    trueRows += isTrue;
  }
  EXPECT_EQ(insideCount, insideRows);
  EXPECT_EQ(aroundCount, aroundRows);
  EXPECT_LE(insideCount, trueRows);
  EXPECT_GE(aroundCount, trueRows);
  EXPECT_EQ(sidesOf(insideBox, dims), extent);
  EXPECT_EQ(around, expectedAround);
  EXPECT_TRUE(holdsAround);
}

TEST(BoundingBox, CountsOfSmallCases) {
  const double up1 = placeOf(1.0).upper;
  const double up2 = placeOf(2.0).upper;
  const struct {
    std::vector<std::vector<double>> columns;
    BoundingBoxCoordinate2D query;
    std::uint64_t inside, around;
    std::array<double, 4> insideBox, aroundBox;
  } cases[] = {
      // The bin that starts at 10 meets the box without lying in it.
      {{{10.1}, {0.5}}, {-10, 10, -10, 10}, 0, 1, {kInf, -kInf, kInf, -kInf},
       {placeOf(-10.0).lower, placeOf(10.0).upper, placeOf(-10.0).lower, placeOf(10.0).upper}},
      // A zero, of either sign, is the point 0, which no bin holds.
      {{{0.0, 1.0}, {1.0, 1.0}}, {-1, 2, 0, 2}, 2, 2, {0.0, up1, 1.0, up1}, {placeOf(-1.0).lower, up2, 0, up2}},
      {{{-0.0}, {1.0}}, {0, 0, 1, 2}, 1, 1, {0, 0, 1, up1}, {0, 0, 1, up2}},
      // Infinities are points that only an infinite side holds.
      {{{kInf, -kInf, kInf}, {1.0, 1.0, kNaN}}, {-kInf, kInf, 1, 2}, 2, 2, {-kInf, kInf, 1, up1}, {-kInf, kInf, 1, up2}},
      {{{kInf, -kInf}, {1.0, 1.0}}, {-1e308, 1e308, 1, 2}, 0, 0, {kInf, -kInf, kInf, -kInf},
       {placeOf(-1e308).lower, placeOf(1e308).upper, 1, up2}},
      // A negative bin (lower, value] holds its value: a minimum there reaches down to its lower end.
      {{{-1.0}, {1.0}}, {-1, 0, 1, 2}, 0, 1, {kInf, -kInf, kInf, -kInf}, {placeOf(-1.0).lower, 0, 1, up2}},
  };
  for (const auto& c : cases) {
    const BoundingBox plane(generateBuffer(ConfigWire::Config_2D_Precise, c.columns));
    const auto answer = plane.getCounts(c.query);
    expectBracket(c.columns, c.query, answer);
    EXPECT_EQ(std::get<1>(answer.first), c.inside) << c.query.getMinX();
    EXPECT_EQ(std::get<1>(answer.second), c.around) << c.query.getMinX();
    EXPECT_EQ(sidesOf(std::get<0>(answer.first), 2), std::vector<double>(c.insideBox.begin(), c.insideBox.end()));
    EXPECT_EQ(sidesOf(std::get<0>(answer.second), 2), std::vector<double>(c.aroundBox.begin(), c.aroundBox.end()));
  }
}

// Random rows with zeros, integers, negatives, infinities and NaN, and boxes whose sides are
// bin edges, data values, zeros, random numbers and infinities.
TEST(BoundingBox, CountsBracketTheRowsOfRandomBoxes) {
  std::mt19937_64 random(11);
  const auto column = [&](std::size_t n) {
    auto values = keldrix::query::test::sampleValues(n, static_cast<unsigned>(random()), Signs::Mixed, 0.08);
    for (std::size_t i = 0; i < n; i += 5) values[i] = static_cast<double>(static_cast<int>(random() % 41) - 20);
    for (std::size_t i = 2; i < n; i += 7) values[i] = std::ldexp(1.0 + (random() % 64) / 64.0, int(random() % 20) - 10);
    return values;
  };
  const std::vector<std::vector<double>> plane = {column(2000), column(2000)};
  const std::vector<std::vector<double>> space = {column(2000), column(2000), column(2000)};
  const BoundingBox planeQuery(generateBuffer(ConfigWire::Config_2D_Precise, plane));
  const BoundingBox spaceQuery(generateBuffer(ConfigWire::Config_3D_Precise, space));
  const auto bound = [&](const std::vector<double>& values) {
    switch (random() % 6) {
      case 0: return table().getFPNumber(random() % table().getBinCount());
      case 1: return values[random() % values.size()];
      case 2: return (random() & 1) ? 0.0 : -0.0;
      case 3: return (random() & 1) ? kInf : -kInf;
      case 4: return static_cast<double>(static_cast<int>(random() % 41) - 20);
      default: return keldrix::query::test::sampleValues(1, static_cast<unsigned>(random()))[0];
    }
  };
  const auto side = [&](const std::vector<double>& values) {
    double a = bound(values), b = bound(values);
    while (std::isnan(a)) a = bound(values);
    while (std::isnan(b)) b = bound(values);
    return std::pair{std::min(a, b), std::max(a, b)};
  };
  std::vector<BoundingBoxCoordinate2D> boxes;
  std::vector<BoxCounts2D> singles;
  for (int i = 0; i < 80; ++i) {
    const auto [x0, x1] = side(plane[0]);
    const auto [y0, y1] = side(plane[1]);
    boxes.emplace_back(x0, x1, y0, y1);
    singles.push_back(planeQuery.getCounts(boxes.back()));
    expectBracket(plane, boxes.back(), singles.back());
    const auto [z0, z1] = side(space[2]);
    const auto [u0, u1] = side(space[0]);
    const auto [v0, v1] = side(space[1]);
    const BoundingBoxCoordinate3D cube(u0, u1, v0, v1, z0, z1);
    expectBracket(space, cube, spaceQuery.getCounts(cube));
  }
  // A batch answers each box as getCounts does.
  const auto batch = planeQuery.getCountsBatch(boxes);
  const auto simple = planeQuery.getCountsBatchSimple(boxes);
  ASSERT_EQ(batch.size(), boxes.size());
  ASSERT_EQ(simple.size(), boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const auto& single = singles[i];
    for (const auto* answer : {&batch[i], &simple[i]}) {
      EXPECT_EQ(std::get<1>(answer->first), std::get<1>(single.first));
      EXPECT_EQ(std::get<1>(answer->second), std::get<1>(single.second));
      EXPECT_EQ(sidesOf(std::get<0>(answer->first), 2), sidesOf(std::get<0>(single.first), 2));
      EXPECT_EQ(sidesOf(std::get<0>(answer->second), 2), sidesOf(std::get<0>(single.second), 2));
    }
  }
}

TEST(BoundingBox, SidesMatchWhereNoBinReachesAcross) {
  const BoundingBox box(generateBuffer(ConfigWire::Config_2D_Precise, {{1.0}, {1.0}}));
  const auto n = static_cast<unsigned>(table().getBinCount());
  const auto at = [](double value) { return static_cast<unsigned>(positionOf(value)); };
  const struct {
    double min, max;
    unsigned safeMin, safeMax, edgeMin, edgeMax;
    bool minMatched, maxMatched;
  } cases[] = {
      // Sides on the lower edges of positive bins: the closed box holds the first value of the
      // bin that starts at its maximum.
      {1.5, 2.0, at(1.5), at(2.0) - 1, at(1.5), at(2.0), true, false},
      // Sides inside bins: those bins reach across and join the edge range.
      {1.49, 2.01, at(1.49), at(2.0) - 1, at(1.49) - 1, at(2.0), false, false},
      // A negative bin (lower, value] reaches across a minimum at its value, not a maximum there.
      {-2.0, -1.0, at(-2.0) + 1, at(-1.0), at(-2.0), at(-1.0), false, true},
      // No bin holds 0 or an infinity.
      {0.0, kInf, at(0.0), n - 1, at(0.0), n - 1, true, true},
      {-kInf, 0.0, 0, at(0.0) - 1, 0, at(0.0) - 1, true, true},
      // A box inside one bin: no bin inside, that one bin around.
      {1.501, 1.502, at(1.501), at(1.501) - 2, at(1.501) - 1, at(1.501) - 1, false, false},
      // Below every value: the first bin (-inf, value] reaches across, nothing lies inside.
      {-1e308, -1e308, 1, 0xFFFFFFFFu, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    BoundingBoxBinIndices2D safe;
    box.initSafeBox(safe, c.min, -kInf, c.max, kInf);
    BoundingBoxBinIndices2D edge;
    box.initEdgeBox(edge, safe);
    EXPECT_EQ(safe.getMinX(), c.safeMin) << c.min;
    EXPECT_EQ(safe.getMaxX(), c.safeMax) << c.min;
    EXPECT_EQ(edge.getMinX(), c.edgeMin) << c.min;
    EXPECT_EQ(edge.getMaxX(), c.edgeMax) << c.min;
    EXPECT_EQ(safe.isXMinMatch(), c.minMatched) << c.min;
    EXPECT_EQ(safe.isXMaxMatch(), c.maxMatched) << c.min;
    EXPECT_TRUE(safe.isYMinMatch() && safe.isYMaxMatch());
    EXPECT_EQ(safe.isPerfectMatch(), c.minMatched && c.maxMatched);
  }

  BoundingBoxBinIndices3D flags(1, 2, 3, 4, 5, 6);
  for (auto set : {&BoundingBoxBinIndices3D::zMaxMatchFlag, &BoundingBoxBinIndices3D::xMinMatchFlag,
                   &BoundingBoxBinIndices3D::yMaxMatchFlag, &BoundingBoxBinIndices3D::zMinMatchFlag,
                   &BoundingBoxBinIndices3D::xMaxMatchFlag, &BoundingBoxBinIndices3D::xMaxMatchFlag}) {
    EXPECT_FALSE(flags.isPerfectMatch());
    (flags.*set)();
  }
  flags.yMinMatchFlag();
  EXPECT_TRUE(flags.isPerfectMatch());
  EXPECT_EQ(flags.getMinZ(), 5u);

  // 3-D sides follow the same rule: a matched side does not widen.
  BoundingBoxBinIndices3D safe3;
  box.initSafeBox3D(safe3, 1.5, 1.49, -kInf, 2.0, 2.0, kInf);
  BoundingBoxBinIndices3D edge3;
  box.initEdgeBox3D(edge3, safe3);
  EXPECT_EQ(edge3.getMinX(), safe3.getMinX());
  EXPECT_EQ(edge3.getMinY(), safe3.getMinY() - 1);
  EXPECT_EQ(edge3.getMaxZ(), n - 1);
}

TEST(BoundingBox, RefusesOtherConfigurationsThenBadBounds) {
  const BoundingBox plane(generateBuffer(ConfigWire::Config_2D_Precise, {{1.0}, {1.0}}));
  const BoundingBox space(generateBuffer(ConfigWire::Config_3D_Precise, {{1.0}, {1.0}, {1.0}}));
  const BoundingBox fast(generateBuffer(ConfigWire::Config_2D_Fast, {{1.0}, {1.0}}));
  const std::string unsupported = "Unsupported dimensions or bit length.";
  EXPECT_EQ(errorOf([&] { space.getCounts(BoundingBoxCoordinate2D(kNaN, 1, 0, 1)); }), unsupported);
  EXPECT_EQ(errorOf([&] { plane.getCounts(BoundingBoxCoordinate3D(0, 1, 0, 1, 0, 1)); }), unsupported);
  EXPECT_EQ(errorOf([&] { fast.getCounts(BoundingBoxCoordinate2D(0, 1, 0, 1)); }), unsupported);
  EXPECT_EQ(errorOf([&] { plane.getCounts(BoundingBoxCoordinate2D(0, 1, kNaN, 1)); }),
            "bounding box bounds must not be NaN");
  EXPECT_EQ(errorOf([&] { plane.getCounts(BoundingBoxCoordinate2D(2, 1, 0, 1)); }),
            "bounding box minimum must be less than or equal to maximum");
  EXPECT_EQ(errorOf([&] { space.getCounts(BoundingBoxCoordinate3D(0, 1, 0, 1, 1, kNaN)); }),
            "bounding box bounds must not be NaN");
  EXPECT_EQ(errorOf([&] { space.calculateBoundingBox2D(BoundingBoxCoordinate2D(0, 1, 0, 1)); }),
            "Invalid trie node type for 2D bounding box.");

  // Batches: an empty one is answered before any test of the tree.
  const std::vector<BoundingBoxCoordinate2D> boxes = {{0, 1, 0, 1}};
  EXPECT_TRUE(space.getCountsBatch({}).empty());
  EXPECT_TRUE(space.getCountsBatchSimple({}).empty());
  EXPECT_EQ(errorOf([&] { space.getCountsBatch(boxes); }), unsupported);
  EXPECT_EQ(errorOf([&] { space.getCountsBatchSimple(boxes); }), "Invalid trie node type for 2D bounding box.");
  EXPECT_EQ(errorOf([&] { plane.getCountsBatch({{0, 1, 0, 1}, {0, 1, kNaN, 1}}); }),
            "bounding box bounds must not be NaN");
}

TEST(BoundingBox, CellLookupsFollowPresentPathsOnly) {
  keldrix::core::io::KeldrixReader reader;
  reader.read(generateBuffer(ConfigWire::Config_2D_Precise, {{1.5, 1.5, 2.0, kInf}, {1.5, 1.5, 2.0, 3.0}}));
  const auto tree = reader.getType();
  const auto& root = std::get<std::unique_ptr<TLEoption3_2D>>(tree);
  const auto key15 = createInternal10Bit(std::bit_cast<std::uint64_t>(1.5), true);
  const auto key30 = createInternal10Bit(std::bit_cast<std::uint64_t>(3.0), true);
  EXPECT_EQ(getCount(root, combine_chunks_10b(key15, key15), 2 * 8 + 2), 2u);
  EXPECT_EQ(getCount(root, combine_chunks_10b(key15, key30), 2 * 8 + 2), 0u);  // absent leaf slot
  EXPECT_EQ(getCount(root, key30, 1 * 8 + 2), 1u);                             // +inf on x: one level
  EXPECT_EQ(getCount(root, key30, 3 * 8 + 2), 0u);                             // absent root slot
  EXPECT_EQ(errorOf([&] { getCount(root, 0, 64); }), "bitset::test: __position (which is 64) >= _Nb (which is 64)");
  EXPECT_EQ(errorOf([] { getCount(std::unique_ptr<TLEoption3_2D>(), 0, 0); }), "Node is null.");

  reader.read(generateBuffer(ConfigWire::Config_3D_Precise, {{1.5, 0.0}, {1.5, 0.0}, {1.5, 0.0}}));
  const auto space = reader.getType();
  const auto& root3 = std::get<std::unique_ptr<TLE_3D_3x10>>(space);
  EXPECT_EQ(getCount3D(root3, combine_chunks_10b(key15, key15, key15), 2 * 64 + 2 * 8 + 2), 1u);
  EXPECT_EQ(getCount3D(root3, 0, 4 * 64 + 4 * 8 + 4), 1u);  // all zeros: the root count
  EXPECT_EQ(errorOf([&] { getCount3D(root3, 0, 512); }),
            "bitset::test: __position (which is 512) >= _Nb (which is 512)");
}

}  // namespace
