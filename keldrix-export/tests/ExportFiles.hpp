/*
 * Helpers shared by the export tests, turning a written file into tables, key-value lists and
 * strings that compare directly. Arrow reports failures through Status and Result; orThrow turns
 * them into exceptions, so a file that does not read fails the test with Arrow's message.
 * ScratchDirectory provides the place for the files and lists what a writer left there.
 */
#pragma once

// Reading exported files back with Arrow's and Parquet's own readers, and a scratch directory.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <arrow/api.h>
#include <arrow/csv/api.h>
#include <arrow/io/file.h>
#include <arrow/ipc/reader.h>
#include <parquet/arrow/reader.h>
#include <parquet/file_reader.h>
#include <parquet/metadata.h>

namespace keldrix::test {

namespace fs = std::filesystem;

// Takes the Result by value so that a move-only value, such as a reader, can be moved out of it.
template <class T>
T orThrow(arrow::Result<T> result) {
  if (!result.ok()) throw std::runtime_error(result.status().ToString());
  return *std::move(result);
}

inline void orThrow(const arrow::Status& status) {
  if (!status.ok()) throw std::runtime_error(status.ToString());
}

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// Null metadata gives an empty list, the same as metadata without entries. A vector of pairs keeps
// the stored order and any duplicates, both of which a map would hide from the comparisons.
inline KeyValues keyValues(const std::shared_ptr<const arrow::KeyValueMetadata>& metadata) {
  KeyValues pairs;
  if (metadata) {
    for (int64_t i = 0; i < metadata->size(); ++i) pairs.emplace_back(metadata->key(i), metadata->value(i));
  }
  return pairs;
}

inline std::vector<std::string> keys(const KeyValues& pairs) {
  std::vector<std::string> names;
  for (const auto& [key, value] : pairs) names.push_back(key);
  return names;
}

// A file that cannot be opened reads as an empty string.
inline std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes below the Arrow layer, so the "ARROW:schema" entry is still visible here; readParquet
// consumes it while rebuilding the schema.
inline std::shared_ptr<parquet::FileMetaData> parquetMetadata(const fs::path& path) {
  return parquet::ParquetFileReader::OpenFile(path.string())->metadata();
}

inline std::shared_ptr<arrow::Table> readParquet(const fs::path& path) {
  const auto file = orThrow(arrow::io::ReadableFile::Open(path.string()));
  const auto reader = orThrow(parquet::arrow::OpenFile(file, arrow::default_memory_pool()));
  std::shared_ptr<arrow::Table> table;
  orThrow(reader->ReadTable(&table));
  return table;
}

// fileMetadata comes from the file's footer and is separate from the metadata attached to the
// table's schema.
struct IpcFile {
  std::shared_ptr<arrow::Table> table;
  std::shared_ptr<const arrow::KeyValueMetadata> fileMetadata;
};

inline IpcFile readIpc(const fs::path& path) {
  const auto file = orThrow(arrow::io::ReadableFile::Open(path.string()));
  const auto reader = orThrow(arrow::ipc::RecordBatchFileReader::Open(file));
  std::vector<std::shared_ptr<arrow::RecordBatch>> batches;
  for (int i = 0; i < reader->num_record_batches(); ++i) batches.push_back(orThrow(reader->ReadRecordBatch(i)));
  // The schema is passed explicitly so that a file without any batches still gives a table with
  // its columns.
  return {orThrow(arrow::Table::FromRecordBatches(reader->schema(), batches)), reader->metadata()};
}

struct CsvFile {
  std::vector<std::string> comments;  // the leading lines that start with '#'
  std::shared_ptr<arrow::Table> table;
};

// Reads the table after the comment block with the given column types; "nan" and "inf" are
// read as numbers, not as nulls.
inline CsvFile readCsv(const fs::path& path, const arrow::Schema& schema) {
  CsvFile csv;
  std::ifstream lines(path);
  // Peeking leaves the first other line unread, and at the end of the file it matches nothing, so
  // the loop also ends for a file of comments alone.
  for (std::string line; lines.peek() == '#' && std::getline(lines, line);) csv.comments.push_back(line);

  auto read = arrow::csv::ReadOptions::Defaults();
  // With four labels the block has 1 + 4 + 1 = 6 lines, so the column names are read from the
  // seventh.
  read.skip_rows = static_cast<int32_t>(csv.comments.size());
  auto convert = arrow::csv::ConvertOptions::Defaults();
  convert.null_values.clear();
  // Left to inference, whole-number counts would become int64 instead of uint32, and a table
  // without rows would have no values to infer from.
  for (const auto& field : schema.fields()) convert.column_types[field->name()] = field->type();
  const auto file = orThrow(arrow::io::ReadableFile::Open(path.string()));
  const auto reader = orThrow(arrow::csv::TableReader::Make(arrow::io::default_io_context(), file, read,
                                                            arrow::csv::ParseOptions::Defaults(), convert));
  csv.table = orThrow(reader->Read());
  return csv;
}

// Same column names, types and values; NaN equals NaN.
inline void expectSameTable(const arrow::Table& actual, const arrow::Table& expected) {
  // Schema text leaves out key-value metadata by default, so a Parquet table carrying count labels
  // still matches one without. A failed ASSERT returns from this helper only; the calling test
  // goes on.
  ASSERT_EQ(actual.schema()->ToString(), expected.schema()->ToString());
  ASSERT_EQ(actual.num_rows(), expected.num_rows());
  const auto nansEqual = arrow::EqualOptions::Defaults().nans_equal(true);
  for (int i = 0; i < expected.num_columns(); ++i) {
    // Chunked columns are compared by value, so the two tables may be split into chunks
    // differently.
    EXPECT_TRUE(actual.column(i)->Equals(*expected.column(i), nansEqual)) << expected.field(i)->name();
  }
}

// A fresh directory per test, removed with everything in it afterwards.
class ScratchDirectory : public testing::Test {
 protected:
  // The process id keeps test processes running at the same time apart. Tests within one process
  // share the name, which is why SetUp clears the directory before creating it.
  fs::path directory = fs::temp_directory_path() / ("keldrix-export-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  void TearDown() override { fs::remove_all(directory); }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace keldrix::test
