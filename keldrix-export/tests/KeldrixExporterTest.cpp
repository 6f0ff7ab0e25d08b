/*
 * Runs exportKeldrix on generated buffers and checks the written files against each other and
 * against the buffer's own header. Input comes from the generator registry through buffer;
 * exportEveryFormat then writes one path three times and takes the Arrow table as the reference
 * for Parquet and CSV. Accepted input is drawn from kExported, refused input from the other
 * registered configurations and from damaged or cut buffers. A refusal is judged by its exception
 * and by the state of the target directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "ExportFiles.hpp"
#include "KeldrixExporter.hpp"
#include "api/KeldrixGeneratorRegistry.hpp"
#include "common/Header.hpp"

namespace {

using namespace keldrix::test;
using keldrix::core::api::KeldrixGeneratorRegistry;
using keldrix::core::common::ConfigWire;
using keldrix::xport::ExportFormat;
using keldrix::xport::exportKeldrix;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The configurations whose bins are listed; every other registered one is refused.
const std::set<std::uint8_t> kExported = {0x00, 0x01, 0x02, 0x11, 0x21, 0x31};

// A buffer of the registered configuration `wire` over `rows` rows of finite, zero and special
// values; the arrays of later dimensions are shifted so the rows mix their classes.
std::vector<char> buffer(std::uint8_t wire, int rows, bool specialsOnly = false) {
  const double finite[] = {1.5, -3.25, 0.0, 1e-3, kNaN, 7e5, -0.0, 42.0, kInf, -2e-7, -kInf, 123.456};
  const double special[] = {kNaN, kInf, -kInf, 0.0, -0.0};
  // Dereferenced without a check, so the wire must be a registered one.
  const auto params = KeldrixGeneratorRegistry::instance().lookupParams(wire);
  std::vector<std::vector<double>> columns(params->dims);
  for (std::size_t dim = 0; dim < columns.size(); ++dim) {
    for (int row = 0; row < rows; ++row) {
      // Dimension d starts at index d and steps by d + 1: in row 1 of a 3-D buffer the indices are
      // 1, 3 and 5, giving -3.25, 1e-3 and 7e5 before scaling.
      const auto at = static_cast<std::size_t>(row) * (dim + 1) + dim;
      // The factor runs from 1 to 5 and spreads the finite values over more bins. Being positive,
      // it leaves zeros with their sign, and infinities and NaN as they are.
      columns[dim].push_back(specialsOnly ? special[at % 5] : finite[at % 12] * (1.0 + row % 5));
    }
  }
  std::vector<FPHArray> arrays;
  std::vector<const FPHArray*> pointers;
  for (const auto& column : columns) {
    // Holds a pointer into the column, not a copy, so columns must stay alive and unchanged until
    // generate returns.
    arrays.push_back({column.data(), static_cast<std::int32_t>(column.size()), FPH_dtype::Double});
  }
  // Collected in a second pass: growing arrays can move its elements, which would leave earlier
  // pointers dangling.
  for (const auto& array : arrays) pointers.push_back(&array);
  return KeldrixGeneratorRegistry::instance().create(ConfigWire{wire})->generate(pointers, true);
}

std::vector<std::uint8_t> registeredWires() {
  std::vector<std::uint8_t> wires;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int wire = 0; wire < 256; ++wire) {
    if (KeldrixGeneratorRegistry::instance().lookupParams(static_cast<std::uint8_t>(wire))) wires.push_back(wire);
  }
  return wires;
}

// For two dimensions this gives "x-min x-max y-min y-max counts". The axis letters allow for at
// most four dimensions.
std::string columnNames(std::size_t dims) {
  std::string names;
  for (std::size_t axis = 0; axis < dims; ++axis)
    names += std::string(1, "xyzw"[axis]) + "-min " + "xyzw"[axis] + "-max ";
  return names + "counts";
}

// Joins the names in table order, so one string comparison covers their spelling, number and
// order.
std::string columnNames(const arrow::Table& table) {
  std::string names;
  for (const auto& name : table.ColumnNames()) names += (names.empty() ? "" : " ") + name;
  return names;
}

std::uint64_t countSum(const arrow::Table& table) {
  // Summed in 64 bits, since two 32-bit counts can already exceed the column's own type.
  std::uint64_t sum = 0;
  for (const auto& chunk : table.GetColumnByName("counts")->chunks()) {
    // The cast is unchecked and relies on "counts" being a uint32 column. Iteration yields
    // optionals, and dereferencing them presumes that the column has no nulls.
    for (const auto count : static_cast<const arrow::UInt32Array&>(*chunk)) sum += *count;
  }
  return sum;
}

// The header's special counts as the Parquet metadata labels them.
KeyValues headerLabels(const std::vector<char>& buffer) {
  const auto header = keldrix::core::common::deserializeHeader(buffer);
  KeyValues labels{{"+Inf", std::to_string(header.pos_inf_count)},
                   {"-Inf", std::to_string(header.neg_inf_count)},
                   {"+0", std::to_string(header.pos_zero_count)}};
  // Left out at zero, as the writers do, and placed before NaN because the comparison is sensitive
  // to order.
  if (header.neg_zero_count != 0) labels.emplace_back("-0", std::to_string(header.neg_zero_count));
  labels.emplace_back("NaN", std::to_string(header.nan_count));
  return labels;
}

class KeldrixExporterTest : public ScratchDirectory {
 protected:
  // The base class is constructed first, so directory already has its value here.
  const fs::path path = directory / "bins";

  // Exports to each format and reads every file back; the three tables must agree.
  std::shared_ptr<arrow::Table> exportEveryFormat(const std::vector<char>& input) {
    // Arrow goes first because its table is the reference below, and its schema supplies the
    // column types for reading the CSV file.
    exportKeldrix(input, path.string(), ExportFormat::ARROW);
    const auto ipc = readIpc(path);
    EXPECT_EQ(ipc.fileMetadata, nullptr);
    EXPECT_EQ(ipc.table->schema()->metadata(), nullptr);

    exportKeldrix(input, path.string(), ExportFormat::PARQUET);
    auto stored = keyValues(parquetMetadata(path)->key_value_metadata());
    EXPECT_EQ(stored.back().first, "ARROW:schema");
    // Drops the schema entry so that only the count labels remain to compare with the header.
    stored.pop_back();
    EXPECT_EQ(stored, headerLabels(input));
    expectSameTable(*readParquet(path), *ipc.table);

    exportKeldrix(input, path.string(), ExportFormat::CSV);
    const auto csv = readCsv(path, *ipc.table->schema());
    std::vector<std::string> block{"# Special Value Counts"};
    for (const auto& [label, value] : headerLabels(input)) block.push_back("# " + label + ": " + value);
    block.push_back("#");
    EXPECT_EQ(csv.comments, block);
    expectSameTable(*csv.table, *ipc.table);
    return ipc.table;
  }
};

TEST_F(KeldrixExporterTest, EveryListedConfigurationExportsItsPopulatedBinsInEachFormat) {
  constexpr int kRows = 300;
  for (const auto wire : kExported) {
    SCOPED_TRACE(wire);
    const auto input = buffer(wire, kRows);
    const auto dims = KeldrixGeneratorRegistry::instance().lookupParams(wire)->dims;
    const auto table = exportEveryFormat(input);
    EXPECT_EQ(columnNames(*table), columnNames(dims));
    // Keeps the test from passing on nearly empty tables, which would agree with each other
    // trivially.
    EXPECT_GT(table->num_rows(), 10);
    // 1-D tries hold only the finite non-zero values; a multi-dimensional row is always a bin's.
    const auto header = keldrix::core::common::deserializeHeader(input);
    const auto specials =
        header.pos_inf_count + header.neg_inf_count + header.pos_zero_count + header.neg_zero_count + header.nan_count;
    // In 1-D the 300 rows run through the 12 input values 25 times. Five of those are zeros,
    // infinities or NaN, so 125 specials leave a sum of 175. With more dimensions the sum is the
    // full 300.
    EXPECT_EQ(countSum(*table), dims == 1 ? kRows - specials : kRows);
  }
}

TEST_F(KeldrixExporterTest, ABufferWithoutPopulatedBinsGivesAllColumnsAndNoRows) {
  for (const auto wire : kExported) {
    SCOPED_TRACE(wire);
    const auto dims = KeldrixGeneratorRegistry::instance().lookupParams(wire)->dims;
    // Special values never enter a 1-D trie; a multi-dimensional trie is empty only without rows.
    const auto table = exportEveryFormat(buffer(wire, dims == 1 ? 40 : 0, /*specialsOnly=*/true));
    EXPECT_EQ(columnNames(*table), columnNames(dims));
    EXPECT_EQ(table->num_rows(), 0);
  }
}

// A format outside the enumeration is refused before anything is written, also for a buffer
// that would be refused.
TEST_F(KeldrixExporterTest, FormatValuesOutsideTheEnumerationAreRefused) {
  const auto existing = directory / "existing";
  std::ofstream(existing, std::ios::binary) << "old contents";
  // The empty buffer would be refused by itself; getting the format message for it shows that the
  // format is checked first.
  for (const auto& input : {buffer(0x02, 50), std::vector<char>{}}) {
    // -1 and 255 share their low eight bits, so the message tells them apart only if the value is
    // not narrowed.
    for (const int format : {3, 7, -1, 255}) {
      // One target already exists and one does not, so both overwriting and creating a file would
      // show.
      for (const auto& target : {existing, path}) {
        SCOPED_TRACE(std::to_string(format) + " " + target.string());
        try {
          exportKeldrix(input, target.string(), static_cast<ExportFormat>(format));
          ADD_FAILURE() << "exported";
        } catch (const std::invalid_argument& error) {
          EXPECT_EQ(std::string(error.what()), "Unknown export format: " + std::to_string(format));
        }
      }
    }
  }
  EXPECT_EQ(contents(existing), "old contents");
  EXPECT_EQ(entries(), std::vector<std::string>{"existing"});
}

// A refused buffer fails before a file is created or an existing one touched.
TEST_F(KeldrixExporterTest, RefusedBuffersLeaveTheTargetAlone) {
  struct Case {
    std::string name;
    std::vector<char> input;
    std::string error;  // empty: any runtime error
  };
  std::vector<Case> cases;
  for (const auto wire : registeredWires()) {
    if (!kExported.count(wire)) {
      cases.push_back({"wire " + std::to_string(wire), buffer(wire, 30), "Unsupported BinBoundary configuration"});
    }
  }
  // Guards the loop above: if the registry listed too few other configurations, the refusals would
  // go largely untested.
  ASSERT_GE(cases.size(), 5u);  // 2DxF, 3DxF, 4DxF, 2DxPc, 3DxPc at least
  auto wrongCrc = buffer(0x02, 30);
  // Flipping a bit changes the byte whatever it held, so the buffer differs from the generated one
  // for certain.
  wrongCrc[45] = static_cast<char>(wrongCrc[45] ^ 1);
  const auto whole = buffer(0x11, 30);
  cases.push_back({"empty", {}, ""});
  // Cut to 48 bytes, which the expected message says is shorter than a header.
  cases.push_back({"short header", std::vector<char>(whole.begin(), whole.begin() + 48),
                   "Buffer too small to contain Keldrix header"});
  cases.push_back({"wrong CRC", wrongCrc, "Header CRC-32 mismatch"});
  // Keeps only the first 80 bytes. The empty expectation leaves the wording open and asks just for
  // a runtime error.
  cases.push_back({"cut records", std::vector<char>(whole.begin(), whole.begin() + 80), ""});

  for (const auto& [name, input, expected] : cases) {
    SCOPED_TRACE(name);
    for (const auto format : {ExportFormat::ARROW, ExportFormat::PARQUET, ExportFormat::CSV}) {
      const auto existing = directory / "existing";
      // Written anew for each format, so damage done under one format does not carry over into the
      // checks of the next.
      std::ofstream(existing, std::ios::binary) << "old contents";
      for (const auto& target : {existing, path}) {
        try {
          exportKeldrix(input, target.string(), format);
          ADD_FAILURE() << "exported";
        } catch (const std::runtime_error& error) {
          if (!expected.empty()) {
            EXPECT_EQ(std::string(error.what()), expected);
          }
        }
      }
      EXPECT_EQ(contents(existing), "old contents");
      // Only "existing" may be listed: neither the second target nor a temporary file may appear.
      EXPECT_EQ(entries(), std::vector<std::string>{"existing"});
    }
  }
}

}  // namespace
