/*
 * Writes small bin tables with the Parquet, CSV and Arrow writers into a scratch directory and
 * reads them back with Arrow's and Parquet's own readers. The save and readBack helpers map a
 * Format value to its writer and reader, so one loop over kFormats puts the three formats through
 * the same check. Special counts travel beside the table, not inside it: the tests look for them
 * in the Parquet metadata and in the CSV comment lines, while the Arrow writer takes none. The
 * failure tests compare both the error text and what is left in the directory.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "ExportFiles.hpp"
#include "ExportLogger.hpp"
#include "writer/ArrowWriter.hpp"

namespace {

using namespace keldrix::test;
using keldrix::xport::writer::saveArrowToCSV;
using keldrix::xport::writer::saveArrowToFile;
using keldrix::xport::writer::saveArrowToParquet;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A 1-D table of bins: the first rows hold infinite and NaN bounds and a zero count, the rest
// ordinary values.
std::shared_ptr<arrow::Table> binTable(int rows) {
  arrow::DoubleBuilder mins, maxs;
  arrow::UInt32Builder counts;
  // Read in pairs with the maxs below: row 0 is [-inf, -1e300], row 1 is [NaN, NaN] and row 2 is
  // [1e300, inf].
  const double specialMins[] = {-kInf, kNaN, 1e300};
  const double specialMaxs[] = {-1e300, kNaN, kInf};
  for (int row = 0; row < rows; ++row) {
    // From row 3 on the bins are 0.25 wide and adjoin: row 4 is [-99, -98.75] and row 5 starts at
    // -98.75. Multiples of 0.25 are exact in binary, so the bounds carry no rounding of their own
    // into the comparisons.
    const bool special = row < 3;
    orThrow(mins.Append(special ? specialMins[row] : row * 0.25 - 100.0));
    orThrow(maxs.Append(special ? specialMaxs[row] : row * 0.25 - 99.75));
    // Row 0 counts 4294967295 and row 2 counts 4294967293, values that a signed 32-bit column
    // could not hold.
    orThrow(counts.Append(row == 1 ? 0u : std::numeric_limits<std::uint32_t>::max() - static_cast<std::uint32_t>(row)));
  }
  const auto schema = arrow::schema({arrow::field("x-min", arrow::float64()), arrow::field("x-max", arrow::float64()),
                                     arrow::field("counts", arrow::uint32())});
  return arrow::Table::Make(schema, {orThrow(mins.Finish()), orThrow(maxs.Finish()), orThrow(counts.Finish())});
}

// The order is both infinities, both zeros, then NaN. The five arguments share one type, so a
// swapped pair would still compile.
std::unique_ptr<SpecialCounts> specialCounts(std::uint32_t posInf, std::uint32_t negInf, std::uint32_t posZero,
                                             std::uint32_t negZero, std::uint32_t nan) {
  return std::make_unique<SpecialCounts>(SpecialCounts{posInf, negInf, posZero, negZero, nan});
}

enum class Format { Parquet, CSV, Arrow };

// The Arrow branch drops the counts, because saveArrowToFile has no parameter for them.
void save(Format format, const std::shared_ptr<arrow::Table>& table, const std::unique_ptr<SpecialCounts>& counts,
          const fs::path& path) {
  switch (format) {
    case Format::Parquet:
      return saveArrowToParquet(table, counts, path.string());
    case Format::CSV:
      return saveArrowToCSV(table, counts, path.string());
    case Format::Arrow:
      return saveArrowToFile(table, path.string());
  }
}

// Only the CSV branch uses the schema: CSV text carries no column types, so they have to come from
// the caller.
std::shared_ptr<arrow::Table> readBack(Format format, const fs::path& path, const arrow::Schema& schema) {
  switch (format) {
    case Format::Parquet:
      return readParquet(path);
    case Format::CSV:
      return readCsv(path, schema).table;
    case Format::Arrow:
      return readIpc(path).table;
  }
  // Reached only by a value that is none of the enumerators; it gives every path a return value.
  return nullptr;
}

constexpr Format kFormats[] = {Format::Parquet, Format::CSV, Format::Arrow};
// Indexed by the numeric value of a Format, so the order must follow the enumerators. The
// open-failure test also builds its expected messages from these names.
constexpr const char* kFormatNames[] = {"Parquet", "CSV", "Arrow"};

class ArrowWriterTest : public ScratchDirectory {};

TEST_F(ArrowWriterTest, SpecialCountsLabelTheParquetMetadataAndTheCsvCommentBlock) {
  struct Case {
    std::unique_ptr<SpecialCounts> counts;
    KeyValues labels;
  };
  // The "-0" label is expected only for a non-zero count: (1, 2, 3, 0, 4) gives four labels, (1,
  // 2, 3, 5, 4) gives five with "-0" between "+0" and "NaN". The other four appear even at zero.
  // The large counts check that values above 2^31 - 1 are not printed as negative numbers.
  Case cases[] = {
      {specialCounts(1, 2, 3, 0, 4), {{"+Inf", "1"}, {"-Inf", "2"}, {"+0", "3"}, {"NaN", "4"}}},
      {specialCounts(1, 2, 3, 5, 4), {{"+Inf", "1"}, {"-Inf", "2"}, {"+0", "3"}, {"-0", "5"}, {"NaN", "4"}}},
      {specialCounts(0, 0, 0, 0, 0), {{"+Inf", "0"}, {"-Inf", "0"}, {"+0", "0"}, {"NaN", "0"}}},
      {specialCounts(4294967295u, 0, 0, 2147483648u, 7),
       {{"+Inf", "4294967295"}, {"-Inf", "0"}, {"+0", "0"}, {"-0", "2147483648"}, {"NaN", "7"}}},
      {nullptr, {}},
  };
  const auto table = binTable(5);
  for (const auto& [counts, labels] : cases) {
    SCOPED_TRACE(labels.size());
    const auto parquetPath = directory / "bins.parquet";
    saveArrowToParquet(table, counts, parquetPath.string());
    auto stored = keyValues(parquetMetadata(parquetPath)->key_value_metadata());
    // Stops the test here if nothing was stored, since back() on an empty vector is undefined.
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back().first, "ARROW:schema");
    // The entry holding the serialized Arrow schema comes after the labels; once it is removed,
    // the rest must match in order as well as in content.
    stored.pop_back();
    EXPECT_EQ(stored, labels);
    // The stored schema brings the counts back as the table's schema metadata.
    EXPECT_EQ(keyValues(readParquet(parquetPath)->schema()->metadata()), labels);

    const auto csvPath = directory / "bins.csv";
    saveArrowToCSV(table, counts, csvPath.string());
    // Stays empty for null counts, so the CSV file must then begin directly with its column names.
    std::vector<std::string> block;
    if (counts) {
      block.push_back("# Special Value Counts");
      for (const auto& [label, value] : labels) block.push_back("# " + label + ": " + value);
      block.push_back("#");
    }
    const auto csv = readCsv(csvPath, *table->schema());
    EXPECT_EQ(csv.comments, block);
    expectSameTable(*csv.table, *table);
  }
}

TEST_F(ArrowWriterTest, WithoutCountsTheParquetAndCsvWritersEachWarnOnce) {
  const auto logger = keldrix::xport::logger();  // made before stdout is captured
  testing::internal::CaptureStdout();
  // The order of kFormats fixes the order of the warnings: Parquet first, then CSV. The Arrow
  // writer is run too, to show that it adds none.
  for (const auto format : kFormats) save(format, binTable(2), nullptr, directory / "bins");
  // Flushed before the capture ends, so that buffered messages still land in the captured text.
  logger->flush();
  const std::string output = testing::internal::GetCapturedStdout();
  std::vector<std::string> warnings;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Lines from other loggers or levels are passed over. The message is what follows the first
    // double space of the line.
    if (line.find("[keldrix-export] [warning]") != std::string::npos)
      warnings.push_back(line.substr(line.find("  ") + 2));
  }
  EXPECT_EQ(warnings, (std::vector<std::string>{"No special counts provided, skipping metadata.",
                                                "No special counts provided, skipping CSV metadata."}));
}

TEST_F(ArrowWriterTest, EveryFormatReadsBackAsTheTable) {
  const auto counts = specialCounts(1, 2, 3, 4, 5);
  // 0 rows leaves only the columns, 1 and 3 stay within the special rows, and 2500 spreads over
  // three Parquet row groups.
  for (const int rows : {0, 1, 3, 2500}) {
    const auto table = binTable(rows);
    for (const auto format : kFormats) {
      SCOPED_TRACE(std::string(kFormatNames[static_cast<int>(format)]) + " " + std::to_string(rows));
      const auto path = directory / "bins";
      save(format, table, counts, path);
      expectSameTable(*readBack(format, path, *table->schema()), *table);
    }
  }
}

TEST_F(ArrowWriterTest, ParquetFilesAreMadeByTovalmereInRowGroupsOf1024) {
  const auto path = directory / "bins.parquet";
  // An empty table still gives one (empty) row group.
  for (const auto& [rows, groups] : std::vector<std::pair<int, std::vector<int64_t>>>{
           {0, {0}}, {1024, {1024}}, {1025, {1024, 1}}, {2500, {1024, 1024, 452}}}) {
    // Full groups come first and the last takes the remainder: 2500 = 1024 + 1024 + 452. Exactly
    // 1024 rows must not add an empty second group.
    saveArrowToParquet(binTable(rows), specialCounts(0, 0, 0, 0, 0), path.string());
    const auto metadata = parquetMetadata(path);
    EXPECT_EQ(metadata->created_by(), "Tovalmere");
    std::vector<int64_t> sizes;
    for (int group = 0; group < metadata->num_row_groups(); ++group)
      sizes.push_back(metadata->RowGroup(group)->num_rows());
    EXPECT_EQ(sizes, groups) << rows;
    // An assertion rather than an expectation, because the lines below index columns 0 and 2.
    ASSERT_EQ(metadata->num_columns(), 3);
    EXPECT_EQ(metadata->schema()->Column(0)->name(), "x-min");
    EXPECT_EQ(metadata->schema()->Column(0)->physical_type(), parquet::Type::DOUBLE);
    EXPECT_EQ(metadata->schema()->Column(2)->name(), "counts");
    // The logical type is what marks the counts as unsigned; Parquet's physical INT32 alone does
    // not.
    EXPECT_TRUE(metadata->schema()->Column(2)->logical_type()->Equals(*parquet::LogicalType::Int(32, false)));
  }
}

TEST_F(ArrowWriterTest, ArrowFilesCarryNoCounts) {
  const auto path = directory / "bins.arrow";
  saveArrowToFile(binTable(3), path.string());
  const auto file = readIpc(path);
  // An IPC file can carry metadata in its footer and in its schema, so both places are checked.
  EXPECT_EQ(file.fileMetadata, nullptr);
  EXPECT_EQ(file.table->schema()->metadata(), nullptr);
}

TEST_F(ArrowWriterTest, AnExistingFileIsReplacedWholeAndKeepsItsPermissionBits) {
  const auto table = binTable(4);
  const auto path = directory / "bins";
  // Mode 0640, set explicitly by fs::permissions and therefore independent of the umask.
  const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  for (const auto format : kFormats) {
    SCOPED_TRACE(kFormatNames[static_cast<int>(format)]);
    // Far longer than any four-row file, so the size check below would notice an old tail left
    // behind the new contents. The temporary stream closes at the end of the statement, before the
    // writer runs.
    std::ofstream(path, std::ios::binary) << std::string(100000, 'x');
    fs::permissions(path, perms);
    save(format, table, specialCounts(1, 1, 1, 1, 1), path);
    expectSameTable(*readBack(format, path, *table->schema()), *table);
    EXPECT_LT(fs::file_size(path), 100000u);
    EXPECT_EQ(fs::status(path).permissions(), perms);
    EXPECT_EQ(entries(), std::vector<std::string>{"bins"});
  }
}

TEST_F(ArrowWriterTest, AnUnopenablePathFailsNamingItAndCreatesNothing) {
  const auto path = (directory / "missing" / "bins").string();
  for (const auto format : kFormats) {
    const std::string name = kFormatNames[static_cast<int>(format)];
    try {
      save(format, binTable(2), specialCounts(0, 0, 0, 0, 0), path);
      // Reached only when save returns without throwing, which would otherwise pass unnoticed.
      ADD_FAILURE() << name << " wrote into a missing directory";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "Failed to open " + name + " file: " + path);
    }
  }
  EXPECT_TRUE(entries().empty());
}

// A file size limit makes every write past its first bytes fail.
TEST_F(ArrowWriterTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const auto path = directory / "bins";
  const std::string old = "old contents";
  struct Case {
    Format format;
    std::uint64_t limit;
    std::string error;  // the start of the error text
  };
  // With counts 1 to 5 the CSV comment block is 70 bytes long. A limit of 16 therefore fails
  // inside the block and a limit of 100 fails in the table after it, which gives the two different
  // CSV messages.
  const Case cases[] = {
      {Format::Parquet, 16, "IOError: "},
      {Format::CSV, 16, "Failed to write CSV metadata: IOError: "},
      {Format::CSV, 100, "Failed to write CSV: IOError: "},
      {Format::Arrow, 16, "Failed to write Arrow file: IOError: "},
  };
  for (const auto& [format, limit, expected] : cases) {
    SCOPED_TRACE(expected);
    std::ofstream(path, std::ios::binary) << old;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write return an error that the writer can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered; with the hard limit unchanged, an unprivileged process may
    // raise the soft one again.
    rlimit limited = saved;
    limited.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    // Stays empty if nothing is thrown, which then fails the prefix comparison.
    std::string error;
    // The exception is caught here so that the limit and the signal handler are restored before
    // any check runs; both apply to the whole process, including the next case's writes.
    try {
      save(format, binTable(2500), specialCounts(1, 2, 3, 4, 5), path);
    } catch (const std::exception& thrown) {
      error = thrown.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // Only the start is compared, because the rest is text from Arrow and the system.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    EXPECT_EQ(contents(path), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"bins"});
  }
}

}  // namespace
