/*
 * Checks that bin records reach the Arrow table unchanged, for one to four axes. The typed test
 * builds records from `bound`, converts them, and recomputes the same bounds to compare them with
 * each column, so `bound` must stay a pure function of its arguments. A separate test forces a
 * reservation to fail and checks the error text.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ExportFiles.hpp"
#include "core/ArrowTableBuilder.hpp"

namespace {

using namespace keldrix::query::bin_boundary;
using keldrix::test::orThrow;
using keldrix::xport::core::arrowTableBuilder;
using keldrix::xport::core::toArrowTable;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The number of axes of each record type, known at compile time so that the typed test can size
// its bound arrays and locate the counts column.
template <class Record>
struct Axes;
template <>
struct Axes<BinBoundary1D> : std::integral_constant<std::size_t, 1> {};
template <>
struct Axes<BinBoundary2D> : std::integral_constant<std::size_t, 2> {};
template <>
struct Axes<BinBoundary3D> : std::integral_constant<std::size_t, 3> {};
template <>
struct Axes<BinBoundary4D> : std::integral_constant<std::size_t, 4> {};

template <class Record>
class ArrowTableBuilderTest : public testing::Test {};
using Records = testing::Types<BinBoundary1D, BinBoundary2D, BinBoundary3D, BinBoundary4D>;
TYPED_TEST_SUITE(ArrowTableBuilderTest, Records);

// Bounds of record `row` on `axis`, some infinite or NaN; kept exactly, never as nulls.
double bound(int row, std::size_t axis, bool upper) {
  const double special[] = {-kInf, kNaN, kInf, -0.0, 5e-324};
  // Record 0 on axis 0 gets -Inf and NaN as its bounds, and record 3 gets -0.0 and the smallest
  // subnormal. Record 1 on axis 0 takes the plain formula below: 1.5 and 2.25.
  if ((row + static_cast<int>(axis)) % 3 == 0) return special[(row + axis + upper) % 5];
  return row * 1.5 - static_cast<double>(axis) + (upper ? 0.75 : 0.0);
}

TYPED_TEST(ArrowTableBuilderTest, OneRowPerRecordWithTheBoundsOfEachAxisThenTheCount) {
  constexpr std::size_t axes = Axes<TypeParam>::value;
  std::string expectedSchema;
  for (std::size_t axis = 0; axis < axes; ++axis) {
    const char letter = "xyzw"[axis];
    expectedSchema += std::string(1, letter) + "-min: double\n" + std::string(1, letter) + "-max: double\n";
  }
  expectedSchema += "counts: uint32";

  // Covers an empty table, a single row, and enough rows to reach the zero count at row 2 and the
  // repeat at row 4.
  for (const int rows : {0, 1, 7}) {
    std::vector<TypeParam> records;
    for (int row = 0; row < rows; ++row) {
      std::array<double, axes> lower{}, upper{};
      for (std::size_t axis = 0; axis < axes; ++axis) {
        lower[axis] = bound(row, axis, false);
        upper[axis] = bound(row, axis, true);
      }
      // A zero count and a record repeated: every record is a row, none merged or dropped.
      const unsigned count = row == 2 ? 0u : std::numeric_limits<std::uint32_t>::max() - row;
      records.emplace_back(lower, upper, count);
      if (row == 4) records.push_back(records.back());
    }
    const auto table = toArrowTable(records);
    // Asserted, not just expected, because the casts to concrete array types below rely on these
    // column types and positions.
    ASSERT_EQ(table->schema()->ToString(), expectedSchema);
    EXPECT_EQ(table->schema()->metadata(), nullptr);
    ASSERT_EQ(table->num_rows(), static_cast<int64_t>(records.size()));

    // Merges the chunks so that each column is one array that can be indexed by row.
    const auto combined = orThrow(table->CombineChunksToBatch());
    for (int column = 0; column < combined->num_columns(); ++column) {
      EXPECT_EQ(combined->column(column)->null_count(), 0);
    }
    const auto& counts = static_cast<const arrow::UInt32Array&>(*combined->column(2 * axes));
    for (std::size_t row = 0; row < records.size(); ++row) {
      for (std::size_t axis = 0; axis < axes; ++axis) {
        // With seven source rows the table has eight: rows 0 to 4 map to themselves, row 5 to 4,
        // row 6 to 5 and row 7 to 6.
        const auto sourceRow = static_cast<int>(row) - (row > 4);  // the repeat follows record 4
        for (const bool upper : {false, true}) {
          // Bounds alternate min and max per axis, so the upper bound of axis 1 is column 3,
          // "y-max".
          const auto& column = static_cast<const arrow::DoubleArray&>(*combined->column(2 * axis + upper));
          const double expected = bound(sourceRow, axis, upper);
          const double actual = column.Value(static_cast<int64_t>(row));
          // NaN compares unequal even to itself, so it needs its own check.
          if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(actual)) << row << " " << axis;
          } else {
            // The equality below treats -0.0 and 0.0 as the same, so the sign is compared
            // separately.
            EXPECT_EQ(std::signbit(actual), std::signbit(expected));
            EXPECT_EQ(actual, expected) << row << " " << axis;
          }
        }
      }
      EXPECT_EQ(counts.Value(static_cast<int64_t>(row)), records[row].getCount());
    }
  }
}

// A container that claims more records than memory can hold: the first reserve fails.
struct Unreservable {
  // 2^56 still fits a positive int64 row count, but that many doubles would take 2^59 bytes.
  std::size_t size() const { return std::size_t{1} << 56; }
  // Null is enough here: the reserve throws before the append would read a record.
  const BinBoundary1D* begin() const { return nullptr; }
  const BinBoundary1D* end() const { return nullptr; }
};

TEST(ArrowTableBuilderFailure, AReserveThatFailsNamesItsContextAndTheStatus) {
  try {
    arrowTableBuilder(Unreservable{}, &BinBoundary1D::getCount, std::tuple{&BinBoundary1D::getLowerBound},
                      std::tuple{&BinBoundary1D::getUpperBound});
    FAIL() << "reserved 2^56 doubles";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    // The prefix is 14 characters long; the size check after it proves that some status text
    // follows.
    EXPECT_EQ(message.substr(0, 14), "Reserve mins: ") << message;
    EXPECT_GT(message.size(), 14u);
  }
}

}  // namespace
