/*
 * Tests the bin listing against answers worked out separately: keys counted from the input values,
 * rows matched to bins by brute force, and the bins met by walking the parsed tree and the raw
 * records. Most tests generate a buffer, list its bins through listBins and unpack the records
 * with binsOf. Because the query prints header lines to standard output on construction, a
 * CoutCapture must already be alive when a BinBoundary is made. The later tests cover refused
 * configurations, damaged headers and payloads, and listings without bins.
 */
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "bin-boundary/BinBoundary.hpp"
#include "common/BinKeys.hpp"
#include "common/BitCodec.hpp"
#include "common/Header.hpp"
#include "common/LittleEndian.hpp"
#include "common/Logger.hpp"
#include "io/KeldrixReader.hpp"
#include "QueryTestData.hpp"
#include "shared/BinTable.hpp"
#include "shared/BinWalk.hpp"

namespace {

using keldrix::core::common::ConfigWire;
using keldrix::query::bin_boundary::BinBoundaries;
using keldrix::query::bin_boundary::BinBoundary;
using keldrix::query::bin_boundary::BinBoundary1D;
using keldrix::query::bin_boundary::BinBoundary2D;
using keldrix::query::bin_boundary::BinBoundary3D;
using keldrix::query::bin_boundary::BinBoundary4D;
using keldrix::query::bin_boundary::BinBoundaryResult;
using keldrix::query::test::errorOf;
using keldrix::query::test::generateBuffer;
using keldrix::query::test::inBin;
using keldrix::query::test::kInf;
using keldrix::query::test::kNaN;
using keldrix::query::test::sampleValues;

// Takes what the code under test writes to std::cout while it lives.
class CoutCapture {
 public:
  // The initializer already uses captured_, so captured_ must stay declared before saved_. The
  // destructor puts the old buffer back before captured_ is destroyed; otherwise std::cout would
  // keep a dangling pointer.
  CoutCapture() : saved_(std::cout.rdbuf(captured_.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(saved_); }
  std::string text() const { return captured_.str(); }

 private:
  std::ostringstream captured_;
  std::streambuf* saved_;
};

// Lists the bins of a buffer, without its two header lines on standard output.
BinBoundaryResult listBins(const std::vector<char>& buffer) {
  // Declared before the BinBoundary because its constructor does the printing.
  CoutCapture quiet;
  BinBoundary boundary(buffer);
  return boundary.generateBinBoundaries();
}

// Record has to match the dimension of the result: std::get throws std::bad_variant_access for
// another alternative. The vector is returned by value, so it outlives the result it came from.
template <class Record>
std::vector<Record> binsOf(const BinBoundaryResult& result) {
  return std::get<std::vector<Record>>(*result.getBoundaries());
}

TEST(BinBoundary, OneDimensionalBinsHoldTheirValuesInKeyOrder) {
  auto values = sampleValues(3000, 7, keldrix::query::test::Signs::Mixed, 0.05);
  // Repeats guarantee bins with counts above one, for example three times 2.5, and put known
  // negative values among the samples.
  values.insert(values.end(), {-1.0, -1.0, 1.0, 1.5, -3.0, 2.5, 2.5, 2.5});
  for (const auto& c : keldrix::query::test::kOneDimensionalConfigs) {
    SCOPED_TRACE(c.bitLength);
    // The ordered map iterates in ascending key order, which is the order the listing must have,
    // so the two can be compared position by position below.
    std::map<std::uint32_t, std::uint32_t> expected;  // key -> count
    for (double value : values) {
      // Zeros, infinities and NaN get no 1-D bin; they are checked through the special counts at
      // the end.
      if (std::isfinite(value) && value != 0.0) ++expected[c.key(std::bit_cast<std::uint64_t>(value), true)];
    }
    const auto result = listBins(generateBuffer(c.wire, {values}));
    const auto bins = binsOf<BinBoundary1D>(result);
    ASSERT_EQ(bins.size(), expected.size());
    const auto table = keldrix::query::detail::binTable(c.bitLength);
    std::size_t i = 0;
    for (const auto& [key, count] : expected) {
      const auto bounds = table->boundsOf(key);
      EXPECT_EQ(bins[i].getLowerBound(), bounds.lower);
      EXPECT_EQ(bins[i].getUpperBound(), bounds.upper);
      EXPECT_EQ(bins[i].getCount(), count);
      ++i;
    }
    // Every value lies in the bin of its key, the negative ones too.
    for (double value : values) {
      if (!std::isfinite(value) || value == 0.0) continue;
      // Goes from the value to its key to the bounds, so it checks that the key and the table
      // agree, independently of the listing.
      const auto bounds = table->boundsOf(c.key(std::bit_cast<std::uint64_t>(value), true));
      EXPECT_TRUE(inBin(value, bounds.lower, bounds.upper)) << value << " in " << bounds.lower << ", " << bounds.upper;
    }
    const auto specials = result.getSpecialCounts();
    // The comparison v == 0.0 is true for -0.0 as well, so this one predicate covers all five
    // special counters.
    EXPECT_EQ(specials->nan + specials->pos_inf + specials->neg_inf + specials->pos_zero + specials->neg_zero,
              std::count_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v) || v == 0.0; }));
  }
}

// Bins come in key order: the sign is the highest key bit, so the positive bins come first.
TEST(BinBoundary, ANegativeValueIsTheUpperEdgeOfItsBin) {
  // Two bins result: 1.5 comes first although it is the larger value, then -1.0 with count 2.
  const auto bins = binsOf<BinBoundary1D>(listBins(generateBuffer(ConfigWire::Config_1D_Tiny, {{-1.0, -1.0, 1.5}})));
  ASSERT_EQ(bins.size(), 2u);
  // 1.5 is a value of the table: its bin starts there and ends at the next larger value.
  const auto values = keldrix::query::bin_boundary::generateNBitBinBoundaries(13);
  // A positive bin includes its lower edge, so a value that is in the table is the lower bound
  // itself.
  EXPECT_EQ(bins[0].getLowerBound(), 1.5);
  EXPECT_EQ(bins[0].getUpperBound(), *std::upper_bound(values.begin(), values.end(), 1.5));
  // The lower_bound call finds -1.0 itself, and one step back is the next smaller table value. The
  // bin is therefore open at that value and closed at -1.0, the mirror image of a positive bin.
  EXPECT_EQ(bins[1].getLowerBound(), *(std::lower_bound(values.begin(), values.end(), -1.0) - 1));
  EXPECT_EQ(bins[1].getUpperBound(), -1.0);
  EXPECT_EQ(bins[1].getCount(), 2u);
}

// The value table of a width is every key's decoded value, ascending; a width without a
// decoding rule (such as the 8 and 10 bits of the Fast keys) holds zeros only.
TEST(BinBoundary, ValueTablesOfEveryWidth) {
  for (unsigned n : {1u, 8u, 10u, 12u, 13u}) {
    SCOPED_TRACE(n);
    std::vector<double> decoded;
    // The capture has to span generateNBitBinBoundaries as well, and it ends before the next width
    // starts a new one.
    testing::internal::CaptureStdout();  // an undecodable width prints a line per key
    for (std::uint32_t key = 0; key < (1u << n); ++key) {
      decoded.push_back(reConstruct<double>(key, static_cast<std::int32_t>(n)));
    }
    const auto values = keldrix::query::bin_boundary::generateNBitBinBoundaries(n);
    testing::internal::GetCapturedStdout();
    // Keys are decoded in key order, which is not value order, so the list is sorted before it is
    // compared with the ascending table.
    std::sort(decoded.begin(), decoded.end());
    EXPECT_EQ(values, decoded);
    // Of the widths tried here only 12 and 13 have a decoding rule; for the others the comparison
    // above would hold for any shared result, so the zeros are checked explicitly.
    if (n != 12 && n != 13) {
      EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](double v) { return v == 0.0; }));
    }
  }
}

// The inputs are the largest finite double and its negative. No finite table value lies beyond
// their bins, so the positive bin ends at +inf and the negative one, listed second, starts at
// -inf.
TEST(BinBoundary, TheOuterBinsReachInfinity) {
  const auto bins = binsOf<BinBoundary1D>(
      listBins(generateBuffer(ConfigWire::Config_1D_Precise, {{-1.7976931348623157e308, 1.7976931348623157e308}})));
  ASSERT_EQ(bins.size(), 2u);
  EXPECT_EQ(bins[0].getUpperBound(), kInf);
  EXPECT_EQ(bins[1].getLowerBound(), -kInf);
}

// The bounds of one axis of a multi-dimensional record.
std::pair<double, double> axisBounds(const BinBoundary2D& bin, unsigned axis) {
  // These overloads give the 2-, 3- and 4-D records one access by axis number, which lets
  // expectRowsInBins loop over axes without knowing the record type. An axis past the last one
  // falls to the last, so callers keep it below the number of columns.
  return axis == 0 ? std::pair{bin.getLowerBoundX(), bin.getUpperBoundX()}
                   : std::pair{bin.getLowerBoundY(), bin.getUpperBoundY()};
}
std::pair<double, double> axisBounds(const BinBoundary3D& bin, unsigned axis) {
  switch (axis) {
    case 0:
      return {bin.getLowerBoundX(), bin.getUpperBoundX()};
    case 1:
      return {bin.getLowerBoundY(), bin.getUpperBoundY()};
    default:
      return {bin.getLowerBoundZ(), bin.getUpperBoundZ()};
  }
}
std::pair<double, double> axisBounds(const BinBoundary4D& bin, unsigned axis) {
  switch (axis) {
    case 0:
      return {bin.getLowerBoundX(), bin.getUpperBoundX()};
    case 1:
      return {bin.getLowerBoundY(), bin.getUpperBoundY()};
    case 2:
      return {bin.getLowerBoundZ(), bin.getUpperBoundZ()};
    default:
      return {bin.getLowerBoundW(), bin.getUpperBoundW()};
  }
}

// The bins of a multi-dimensional buffer against its rows: a row with a special value is
// a bin too, that axis bounded by the special value on both sides.
template <class Record>
void expectRowsInBins(const std::vector<Record>& bins, const std::vector<std::vector<double>>& columns) {
  // Compares every bin with every row, so the cost is bins times rows; the callers keep to a few
  // hundred rows. All columns must be at least as long as the first.
  const std::size_t rows = columns[0].size();
  std::uint64_t total = 0;
  for (const auto& bin : bins) {
    std::uint32_t inside = 0;
    for (std::size_t row = 0; row < rows; ++row) {
      bool all = true;
      for (unsigned axis = 0; axis < columns.size() && all; ++axis) {
        const double value = columns[axis][row];
        const auto [lo, hi] = axisBounds(bin, axis);
        // NaN has to be tested first, since it equals nothing and could not pass the equality test
        // used for the other special values.
        if (std::isnan(value)) {
          all = std::isnan(lo) && std::isnan(hi);
        } else if (std::isinf(value) || value == 0.0) {
          // Equality treats 0.0 and -0.0 alike, so a row with either zero matches an axis bounded
          // by zero.
          all = lo == value && hi == value;
        } else {
          // A bin is closed on one side only, and which side depends on the sign, so inBin decides
          // instead of a plain range test.
          all = inBin(value, lo, hi);
        }
      }
      inside += all;
    }
    EXPECT_EQ(bin.getCount(), inside);
    total += bin.getCount();
  }
  // The sum reaches the row count only if rows with special values are listed as bins too.
  EXPECT_EQ(total, rows);
}

std::vector<std::vector<double>> sampleColumns(unsigned dims, std::size_t rows, unsigned seed) {
  std::vector<std::vector<double>> columns;
  for (unsigned d = 0; d < dims; ++d) {
    // Column d uses seed + d, so calls that need unrelated data must space their seeds by at least
    // the number of dimensions, as 11, 21 and 31 do below.
    columns.push_back(sampleValues(rows, seed + d, keldrix::query::test::Signs::Mixed, 0.15));
  }
  // Repeated rows share their bins.
  for (auto& column : columns) column.insert(column.end(), column.begin(), column.begin() + 20);
  return columns;
}

TEST(BinBoundary, MultiDimensionalBinsHoldTheirRows) {
  // The same columns serve as input and as reference, so a mix-up of axes in the listing shows up
  // as wrong counts.
  const auto two = sampleColumns(2, 300, 11);
  expectRowsInBins(binsOf<BinBoundary2D>(listBins(generateBuffer(ConfigWire::Config_2D_Precise, two))), two);
  const auto three = sampleColumns(3, 300, 21);
  expectRowsInBins(binsOf<BinBoundary3D>(listBins(generateBuffer(ConfigWire::Config_3D_Precise, three))), three);
  const auto four = sampleColumns(4, 300, 31);
  expectRowsInBins(binsOf<BinBoundary4D>(listBins(generateBuffer(ConfigWire::Config_4D_Precise, four))), four);
}

TEST(BinBoundary, SpecialAxesAreBoundedByTheirValue) {
  // Three identical rows (NaN, +inf) fall into one bin with count 3, although neither axis has a
  // finite interval.
  const auto nanInf = binsOf<BinBoundary2D>(
      listBins(generateBuffer(ConfigWire::Config_2D_Precise, {{kNaN, kNaN, kNaN}, {kInf, kInf, kInf}})));
  ASSERT_EQ(nanInf.size(), 1u);
  EXPECT_TRUE(std::isnan(nanInf[0].getLowerBoundX()) && std::isnan(nanInf[0].getUpperBoundX()));
  EXPECT_EQ(nanInf[0].getLowerBoundY(), kInf);
  EXPECT_EQ(nanInf[0].getUpperBoundY(), kInf);
  EXPECT_EQ(nanInf[0].getCount(), 3u);

  // Multi-dimensional axes use the 12-bit table: a 2-bit prefix from the root slot above a 10-bit
  // key.
  const auto table = keldrix::query::detail::binTable(12);
  const auto bounds = [&](double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // The sign is the high prefix bit and below-one the low bit: 2.5 gives 0, 0.25 gives 1 and
    // -3.0 gives 2, so the key of -3.0 starts at 2 << 10 = 2048.
    const std::uint32_t prefix = (std::uint32_t{std::signbit(value)} << 1) | std::uint32_t{std::fabs(value) < 1.0};
    return table->boundsOf((prefix << 10) | createInternal10Bit(bits, true));
  };
  const auto mixed = binsOf<BinBoundary3D>(
      listBins(generateBuffer(ConfigWire::Config_3D_Precise, {{0.0, -0.0}, {2.5, 2.5}, {-kInf, -kInf}})));
  ASSERT_EQ(mixed.size(), 1u);  // -0.0 is a zero like 0.0
  EXPECT_EQ(mixed[0].getLowerBoundX(), 0.0);
  EXPECT_EQ(mixed[0].getUpperBoundX(), 0.0);
  EXPECT_EQ(mixed[0].getLowerBoundY(), 2.5);
  EXPECT_EQ(mixed[0].getUpperBoundY(), bounds(2.5).upper);
  EXPECT_EQ(mixed[0].getLowerBoundZ(), -kInf);
  EXPECT_EQ(mixed[0].getUpperBoundZ(), -kInf);
  EXPECT_EQ(mixed[0].getCount(), 2u);

  const auto pair = binsOf<BinBoundary2D>(listBins(generateBuffer(ConfigWire::Config_2D_Precise, {{1.5}, {-3.0}})));
  ASSERT_EQ(pair.size(), 1u);
  // The two axes mix signs on purpose of the edges: 1.5 is the lower bound of its bin, while -3.0
  // is the upper bound of its own.
  EXPECT_EQ(pair[0].getLowerBoundX(), 1.5);
  EXPECT_EQ(pair[0].getUpperBoundX(), bounds(1.5).upper);
  EXPECT_EQ(pair[0].getLowerBoundY(), bounds(-3.0).lower);
  EXPECT_EQ(pair[0].getUpperBoundY(), -3.0);

  // The keys of a row with a special Z go to X, Y and W in that order.
  const auto four =
      binsOf<BinBoundary4D>(listBins(generateBuffer(ConfigWire::Config_4D_Precise, {{1.5}, {-3.0}, {kNaN}, {0.25}})));
  ASSERT_EQ(four.size(), 1u);
  EXPECT_EQ(four[0].getLowerBoundX(), 1.5);
  EXPECT_EQ(four[0].getUpperBoundY(), -3.0);
  EXPECT_TRUE(std::isnan(four[0].getLowerBoundZ()));
  // W holds the third key of this row, because Z is NaN and contributes none; reading keys by axis
  // number would give W the wrong bounds.
  EXPECT_EQ(four[0].getLowerBoundW(), 0.25);
}

TEST(BinBoundary, BinsOrderedByRootSlotThenKeyLikeTheTreeWalk) {
  // Walks one buffer in two ways, through the parsed tree and directly over the serialized
  // records, and expects the same bins in the same sequence from both.
  const auto columns = sampleColumns(3, 500, 41);
  const auto buffer = generateBuffer(ConfigWire::Config_3D_Precise, columns);
  keldrix::core::io::KeldrixReader reader;
  reader.read(buffer);
  const auto tree = reader.getType();
  using Shape = keldrix::core::schema::trie3d::Trie3DxP;
  std::vector<std::pair<std::uint32_t, std::array<std::uint32_t, 3>>> fromTree;
  keldrix::query::detail::forEachBin<Shape>(*std::get<std::unique_ptr<TLE_3D_3x10>>(tree), [&](const auto& bin) {
    fromTree.push_back({bin.slot, bin.keys});
  });
  // The copy only borrows the long element type; its contents are dropped at once.
  auto fromRecords = fromTree;
  fromRecords.clear();
  // The records start right after the 49-byte header of a generated buffer.
  keldrix::core::serdes::PayloadCursor in(buffer, 49);
  keldrix::query::detail::forEachRecordBin<Shape>(in, [&](const auto& bin) {
    fromRecords.push_back({bin.slot, bin.keys});
  });
  EXPECT_EQ(fromRecords, fromTree);
  // The comparator looks at the root slots alone; the order of keys is covered by the equality of
  // the two walks above.
  EXPECT_TRUE(
      std::is_sorted(fromTree.begin(), fromTree.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
  // Ties the walks to the public listing by size: each visited bin must yield one record.
  EXPECT_EQ(fromTree.size(), binsOf<BinBoundary3D>(listBins(buffer)).size());
}

TEST(BinBoundary, PrintsTheHeaderLines) {
  const struct {
    ConfigWire wire;
    unsigned dims;
    std::string lines;
  } cases[] = {
      {ConfigWire::Config_1D_Tiny, 1, "Header Dims: 1\nHeader Config: 0x0\n"},
      {ConfigWire::Config_1D_Precise, 1, "Header Dims: 1\nHeader Config: 0x2\n"},
      {ConfigWire::Config_2D_Precise, 2, "Header Dims: 2\nHeader Config: 0x11\n"},
      {ConfigWire::Config_4D_Precise, 4, "Header Dims: 4\nHeader Config: 0x31\n"},
  };
  // In these cases the high hex digit is the dimension count minus one, as in 0x31 for 4
  // dimensions. The number is printed without padding, so the first case reads 0x0.
  for (const auto& c : cases) {
    CoutCapture capture;
    // Builds one column per dimension, each holding the single value 1.0. Construction alone must
    // print the lines; no bins are requested.
    BinBoundary boundary(generateBuffer(c.wire, std::vector<std::vector<double>>(c.dims, {1.0})));
    EXPECT_EQ(capture.text(), c.lines);
  }
}

TEST(BinBoundary, OtherConfigurationsAreRefusedAfterTheHeaderLines) {
  for (const auto& [wire, dims] : {std::pair{ConfigWire::Config_2D_Fast, 2u},
                                   {ConfigWire::Config_3D_Fast, 3u},
                                   {ConfigWire::Config_4D_Fast, 4u}}) {
    CoutCapture capture;
    // Construction succeeds for these configurations and still prints the header; the refusal
    // comes only when bins are requested.
    BinBoundary boundary(generateBuffer(wire, std::vector<std::vector<double>>(dims, {1.0})));
    EXPECT_EQ(capture.text(),
              "Header Dims: " + std::to_string(dims) + "\nHeader Config: 0x" + std::to_string(dims - 1) + "0\n");
    EXPECT_EQ(errorOf([&] { boundary.generateBinBoundaries(); }), "Unsupported BinBoundary configuration");
  }
  // A named builder refuses a buffer of another configuration.
  CoutCapture quiet;
  BinBoundary tiny(generateBuffer(ConfigWire::Config_1D_Tiny, {{1.0}}));
  // The message names the configuration held, then the one the builder needs. Unlike the header
  // lines it pads to two digits, so 0x00 and not 0x0.
  EXPECT_EQ(errorOf([&] { tiny.buildBinBoundaries2DxP(); }), "BinBoundary: buffer holds configuration 0x00, not 0x11");
}

TEST(BinBoundary, EmptyAndBadHeadersFail) {
  CoutCapture capture;
  // An empty buffer is accepted without output, and the error is deferred to the first request for
  // bins.
  BinBoundary empty(std::vector<char>{});
  EXPECT_EQ(capture.text(), "");
  EXPECT_EQ(errorOf([&] { empty.generateBinBoundaries(); }),
            "BinBoundary holds no buffer: it was made from an empty buffer");

  auto badMagic = generateBuffer(ConfigWire::Config_1D_Tiny, {{1.0}});
  badMagic[0] = 'X';
  // With wrong magic bytes the constructor itself throws, so it has to run inside the lambda.
  EXPECT_EQ(errorOf([&] { BinBoundary boundary(badMagic); }), "Invalid Keldrix magic bytes");
}

TEST(BinBoundary, EmptyTreesListNoBinsButKeepTheirDimension) {
  // Every value is special, so no bin remains. In 1-D the two zeros are counted apart, unlike on a
  // multi-dimensional axis.
  const auto oneD = listBins(generateBuffer(ConfigWire::Config_1D_Fast, {{kNaN, kInf, 0.0, -0.0, -kInf}}));
  // The variant index still tells the dimension when the list is empty: 0 for 1-D and, below, 1
  // for 2-D.
  EXPECT_EQ(oneD.getBoundaries()->index(), 0u);
  EXPECT_TRUE(binsOf<BinBoundary1D>(oneD).empty());
  const auto specials = oneD.getSpecialCounts();
  EXPECT_EQ(specials->nan, 1u);
  EXPECT_EQ(specials->pos_inf, 1u);
  EXPECT_EQ(specials->neg_inf, 1u);
  EXPECT_EQ(specials->pos_zero, 1u);
  EXPECT_EQ(specials->neg_zero, 1u);

  const auto twoD = listBins(generateBuffer(ConfigWire::Config_2D_Precise, {{}, {}}));
  EXPECT_EQ(twoD.getBoundaries()->index(), 1u);
  EXPECT_TRUE(binsOf<BinBoundary2D>(twoD).empty());
}

TEST(BinBoundary, ResultCopiesAreIndependent) {
  const auto result = listBins(generateBuffer(ConfigWire::Config_1D_Tiny, {{1.0, 2.0}}));
  auto first = result.getBoundaries();
  // Changes the copy only; a fresh read of the result must still show the original count of 1.
  std::get<0>(*first)[0].setCount(99);
  EXPECT_EQ(binsOf<BinBoundary1D>(result)[0].getCount(), 1u);
}

TEST(BinBoundary, ReadsFromTheHeaderLengthAndNeedsNoEndMarker) {
  const auto buffer = generateBuffer(ConfigWire::Config_1D_Precise, {sampleValues(200, 3)});
  const auto expected = binsOf<BinBoundary1D>(listBins(buffer));

  // Four zero bytes are inserted between header and payload, so the payload starts at 53 and the
  // 2-byte length field at offset 6 is set to match. A reader that assumed 49 would take the
  // padding for records.
  std::vector<char> longer(buffer.size() + 4, 0);
  std::copy(buffer.begin(), buffer.begin() + 49, longer.begin());
  std::copy(buffer.begin() + 49, buffer.end(), longer.begin() + 53);
  keldrix::core::common::storeLittleEndian<2>(longer.data() + 6, 53);
  // The payload size passed here is unchanged, because the extra bytes belong to the header.
  keldrix::core::common::finalizeHeader(longer, buffer.size() - 49);
  EXPECT_EQ(binsOf<BinBoundary1D>(listBins(longer)).size(), expected.size());

  auto unmarked = buffer;
  // Drops the four trailing bytes; the payload size is then recomputed from the shorter buffer.
  unmarked.resize(buffer.size() - 4);
  keldrix::core::common::finalizeHeader(unmarked, unmarked.size() - 49);
  EXPECT_EQ(binsOf<BinBoundary1D>(listBins(unmarked)).size(), expected.size());
}

// Cut records throw; flipped bits throw or list bins; nothing reads past the buffer.
TEST(BinBoundary, CutOrFlippedRecordsFailCleanly) {
  // Each refused record logs its reason; thousands of them are not worth printing.
  const auto core = keldrix::core::logger();
  core->set_level(spdlog::level::off);
  for (const auto& [wire, dims] : {std::pair{ConfigWire::Config_1D_Precise, 1u},
                                   {ConfigWire::Config_2D_Precise, 2u},
                                   {ConfigWire::Config_4D_Precise, 4u}}) {
    const auto buffer = generateBuffer(wire, sampleColumns(dims, 20, 5));
    // Cuts run from an empty payload up to five missing bytes. Losing exactly the last four is
    // left out, since such a buffer still lists all its bins, as the previous test shows.
    for (std::size_t length = 49; length + 4 < buffer.size(); ++length) {
      std::vector<char> cut(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
      // The header is finalized for the shortened payload, so the stated size agrees with what is
      // left.
      keldrix::core::common::finalizeHeader(cut, length - 49);
      EXPECT_FALSE(errorOf([&] { listBins(cut); }).empty()) << "length " << length;
    }
    for (std::size_t at = 49; at < buffer.size(); at += 3) {
      auto flipped = buffer;
      // Flips two bits of one byte at a time, starting from a fresh copy and leaving the header as
      // it was.
      flipped[at] = static_cast<char>(flipped[at] ^ 0x24);
      // The result is ignored because both outcomes are allowed: a flipped bit may still form a
      // readable record.
      errorOf([&] { listBins(flipped); });
    }
  }
  core->set_level(spdlog::level::warn);
}

}  // namespace
