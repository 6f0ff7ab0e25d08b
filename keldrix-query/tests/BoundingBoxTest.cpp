#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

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

const Histogram& table() {
  static const Histogram histogram(12);
  return histogram;
}
std::size_t positionOf(double value) { return table().getBinIndex(value); }
double valueAt(std::size_t position) { return table().getFPNumber(position); }

struct Box2 {
  double minX, maxX, minY, maxY;
};
std::array<double, 4> coordinates(const BoundingBoxCoordinate2D& box) {
  return {box.getMinX(), box.getMaxX(), box.getMinY(), box.getMaxY()};
}

// Points at table values, a row of every special kind, and one point between two values.
const std::vector<std::vector<double>> kPoints = {
    {1.0, 1.5, 1.5, 2.0, -3.0, 2.5, 1.2, kNaN, kInf, 0.0, 1.0},
    {1.0, 1.5, 1.5, 2.0, 4.0, 1.0, 1.2, 1.0, 1.0, 1.0, -kInf},
};

TEST(BoundingBox, SafeAndEdgeCountsIn2D) {
  const BoundingBox box(generateBuffer(ConfigWire::Config_2D_Precise, kPoints));
  const double before15 = valueAt(positionOf(1.5) - 1);
  const double bin12 = valueAt(positionOf(1.2) - (valueAt(positionOf(1.2)) > 1.2 ? 1 : 0));
  const struct {
    Box2 query;
    std::uint64_t safe;
    std::array<double, 4> populated;
    std::uint64_t edge;
    std::array<double, 4> edgeBox;
  } cases[] = {
      // The whole plane matches on every side: both counts are the rows of finite non-zero values.
      {{-kInf, kInf, -kInf, kInf}, 7, {-3.0, 2.5, 1.0, 4.0}, 7, {-3.0, 2.5, 1.0, 4.0}},
      // Bounds on table values match: the edge box is the populated box.
      {{1.0, 2.0, 1.0, 2.0}, 5, {1.0, 2.0, 1.0, 2.0}, 5, {1.0, 2.0, 1.0, 2.0}},
      // A minimum between two values is unmatched: the edge reaches one bin below the populated one.
      {{1.49, 2.0, 1.0, 2.0}, 3, {1.5, 2.0, 1.5, 2.0}, 3, {before15, 2.0, 1.5, 2.0}},
      // A matched side stays at the populated bins; an unmatched one reaches one bin further.
      {{1.1, 2.0, 1.0, 2.0}, 4, {bin12, 2.0, bin12, 2.0}, 4, {valueAt(positionOf(bin12) - 1), 2.0, bin12, 2.0}},
      {{1.19, 1.3, -kInf, kInf},
       1,
       {bin12, bin12, bin12, bin12},
       1,
       {valueAt(positionOf(bin12) - 1), valueAt(positionOf(bin12) + 1), bin12, bin12}},
      // Nothing populated inside: minima +inf, maxima -inf.
      {{5.0, 6.0, 5.0, 6.0},
       0,
       {kInf, -kInf, kInf, -kInf},
       0,
       {valueAt(positionOf(5.0)), 6.0, valueAt(positionOf(5.0)), 6.0}},
  };
  for (const auto& c : cases) {
    const auto [inside, edge] =
        box.getCounts(BoundingBoxCoordinate2D(c.query.minX, c.query.maxX, c.query.minY, c.query.maxY));
    EXPECT_EQ(std::get<1>(inside), c.safe) << c.query.minX;
    EXPECT_EQ(coordinates(std::get<0>(inside)), c.populated) << c.query.minX;
    EXPECT_EQ(std::get<1>(edge), c.edge) << c.query.minX;
    EXPECT_EQ(coordinates(std::get<0>(edge)), c.edgeBox) << c.query.minX;
  }
}

TEST(BoundingBox, SafeRangesMatchSidesOnTableValues) {
  const BoundingBox box(generateBuffer(ConfigWire::Config_2D_Precise, kPoints));
  const auto n = static_cast<unsigned>(table().getBinCount());
  BoundingBoxBinIndices2D safe;
  box.initSafeBox(safe, 1.49, -kInf, 2.0, 1e307);
  ASSERT_NE(valueAt(positionOf(1.49)), 1.49);
  EXPECT_EQ(safe.getMinX(), positionOf(1.49));
  EXPECT_FALSE(safe.isXMinMatch());
  EXPECT_EQ(safe.getMaxX(), positionOf(2.0));
  EXPECT_TRUE(safe.isXMaxMatch());
  EXPECT_TRUE(safe.isYMinMatch());
  EXPECT_EQ(safe.getMaxY(), n - 1);  // above the last value: the last bin, unmatched
  EXPECT_FALSE(safe.isYMaxMatch());
  EXPECT_FALSE(safe.isPerfectMatch());

  // A maximum below every value: an empty range, and an edge that reaches bin 0.
  BoundingBoxBinIndices2D below;
  box.initSafeBox(below, -kInf, -kInf, -1e306, kInf);
  EXPECT_EQ(below.getMaxX(), 0xFFFFFFFFu);
  BoundingBoxBinIndices2D edge;
  box.initEdgeBox(edge, below);
  EXPECT_EQ(edge.getMaxX(), 0u);
  const auto [inside, around] = box.getCounts(BoundingBoxCoordinate2D(-kInf, -1e306, -kInf, kInf));
  EXPECT_EQ(std::get<1>(inside), 0u);
  EXPECT_EQ(std::get<0>(inside).getMaxX(), -kInf);
  EXPECT_EQ(std::get<1>(around), 0u);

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
}

TEST(BoundingBox, ThreeDimensionalEdgesWidenEverySideUnlessAllMatch) {
  const std::vector<std::vector<double>> points = {{1.0, 1.5, 2.0, kNaN}, {1.0, 1.5, 2.0, 1.0}, {1.0, 1.5, 2.0, 1.0}};
  const BoundingBox box(generateBuffer(ConfigWire::Config_3D_Precise, points));
  const auto all = box.getCounts(BoundingBoxCoordinate3D(1.0, 2.0, 1.0, 2.0, 1.0, 2.0));
  EXPECT_EQ(std::get<1>(all.first), 3u);
  EXPECT_EQ(std::get<0>(all.second).getMinX(), 1.0);  // perfect: the populated box twice
  EXPECT_EQ(std::get<1>(all.second), 3u);

  // One unmatched side widens all six by one bin.
  const auto one = box.getCounts(BoundingBoxCoordinate3D(1.0, 1.9, 1.0, 2.0, 1.0, 2.0));
  EXPECT_EQ(std::get<1>(one.first), 2u);
  EXPECT_EQ(std::get<0>(one.second).getMinX(), valueAt(positionOf(1.0) - 1));
  EXPECT_EQ(std::get<0>(one.second).getMaxY(), valueAt(positionOf(1.5) + 1));
  EXPECT_EQ(std::get<1>(one.second), 2u);
}

TEST(BoundingBox, RefusesOtherConfigurationsThenBadBounds) {
  const BoundingBox plane(generateBuffer(ConfigWire::Config_2D_Precise, kPoints));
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
}

// Counts against the rows themselves, for random data and boxes.
TEST(BoundingBox, CountsEqualTheRowsOfTheirBins) {
  const std::vector<std::vector<double>> columns = {
      keldrix::query::test::sampleValues(3000, 51, keldrix::query::test::Signs::Mixed, 0.05),
      keldrix::query::test::sampleValues(3000, 52, keldrix::query::test::Signs::Mixed, 0.05),
      keldrix::query::test::sampleValues(3000, 53, keldrix::query::test::Signs::Mixed, 0.05)};
  const BoundingBox space(generateBuffer(ConfigWire::Config_3D_Precise, columns));
  const auto binValue = [](double value) {
    const std::uint32_t prefix = (std::uint32_t{std::signbit(value)} << 1) | std::uint32_t{std::fabs(value) < 1.0};
    return reConstruct<double>((prefix << 10) | createInternal10Bit(std::bit_cast<std::uint64_t>(value), true), 12);
  };
  const auto bounds = keldrix::query::test::sampleValues(60, 54);
  for (std::size_t i = 0; i + 6 <= bounds.size(); i += 6) {
    std::array<double, 6> q;
    for (int a = 0; a < 3; ++a) {
      q[2 * a] = std::min(bounds[i + 2 * a], bounds[i + 2 * a + 1]);
      q[2 * a + 1] = std::max(bounds[i + 2 * a], bounds[i + 2 * a + 1]);
    }
    const auto [inside, edge] = space.getCounts(BoundingBoxCoordinate3D(q[0], q[1], q[2], q[3], q[4], q[5]));
    const auto& edgeBox = std::get<0>(edge);
    const std::array<double, 6> e = {edgeBox.getMinX(), edgeBox.getMaxX(), edgeBox.getMinY(),
                                     edgeBox.getMaxY(), edgeBox.getMinZ(), edgeBox.getMaxZ()};
    std::uint64_t safe = 0;
    std::uint64_t around = 0;
    for (std::size_t row = 0; row < columns[0].size(); ++row) {
      bool inSafe = true;
      bool inEdge = true;
      for (int a = 0; a < 3; ++a) {
        const double value = columns[a][row];
        if (!std::isfinite(value) || value == 0.0) {
          inSafe = inEdge = false;
          break;
        }
        const double v = binValue(value);
        inSafe = inSafe && q[2 * a] <= v && v <= q[2 * a + 1];
        inEdge = inEdge && e[2 * a] <= v && v <= e[2 * a + 1];
      }
      safe += inSafe;
      around += inEdge;
    }
    EXPECT_EQ(std::get<1>(inside), safe);
    EXPECT_EQ(std::get<1>(edge), around);
    EXPECT_GE(around, safe);
  }
}

std::vector<std::array<double, 5>> flat(const std::vector<BoxCounts2D>& results) {
  std::vector<std::array<double, 5>> out;
  for (const auto& [inside, edge] : results) {
    const auto a = coordinates(std::get<0>(inside));
    const auto b = coordinates(std::get<0>(edge));
    out.push_back({a[0] + a[1] + a[2] + a[3], static_cast<double>(std::get<1>(inside)), b[0] + b[1], b[2] + b[3],
                   static_cast<double>(std::get<1>(edge))});
  }
  return out;
}

TEST(BoundingBox, BatchesAnswerEachBox) {
  const BoundingBox plane(generateBuffer(ConfigWire::Config_2D_Precise, kPoints));
  const std::vector<BoundingBoxCoordinate2D> boxes = {
      {1.0, 2.0, 1.0, 2.0}, {1.0, 2.0, 1.0, 2.0}, {5.0, 6.0, 5.0, 6.0}, {1.4, 1.6, 1.4, 1.6}};
  const auto simple = plane.getCountsBatchSimple(boxes);
  ASSERT_EQ(simple.size(), 4u);
  EXPECT_EQ(flat({simple[0]}), flat({plane.calculateBoundingBox2D(boxes[0])}));

  const auto batch = plane.getCountsBatch(boxes);
  ASSERT_EQ(batch.size(), 4u);
  EXPECT_EQ(flat({batch[0]}), flat({batch[1]}));
  EXPECT_EQ(std::get<1>(batch[2].first), 0u);
  EXPECT_EQ(std::get<1>(batch[2].second), 0u);
  // One populated cell away from the ends: the edge box is one bin around it on every side.
  const auto& [inside, edge] = batch[3];
  EXPECT_EQ(std::get<1>(inside), 2u);
  EXPECT_EQ(coordinates(std::get<0>(edge)),
            (std::array<double, 4>{valueAt(positionOf(1.5) - 1), valueAt(positionOf(1.5) + 1),
                                   valueAt(positionOf(1.5) - 1), valueAt(positionOf(1.5) + 1)}));

  const BoundingBox space(generateBuffer(ConfigWire::Config_3D_Precise, {{1.0}, {1.0}, {1.0}}));
  EXPECT_TRUE(space.getCountsBatch({}).empty());
  EXPECT_TRUE(space.getCountsBatchSimple({}).empty());
  EXPECT_EQ(errorOf([&] { space.getCountsBatch(boxes); }), "Unsupported dimensions or bit length.");
  EXPECT_EQ(errorOf([&] { plane.getCountsBatch({{0, 1, kNaN, 1}}); }), "bounding box bounds must not be NaN");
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
