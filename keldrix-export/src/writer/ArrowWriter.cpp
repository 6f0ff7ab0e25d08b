/*
 * Saves a finished table in one of three formats through a shared file lifecycle. Each save
 * function constructs an OutputFile, writes everything to its stream and calls `finish` last;
 * leaving earlier by an exception destroys the object without a commit. The `fail` helpers log an
 * error at the caller's location and then throw. Parquet and CSV take the special counts from the
 * same labelled list, so their labels and order agree.
 */
#include "writer/ArrowWriter.hpp"

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include <arrow/csv/writer.h>
#include <arrow/io/file.h>
#include <arrow/ipc/writer.h>
#include <arrow/table.h>
#include <arrow/util/key_value_metadata.h>
#include <parquet/arrow/writer.h>
#include <parquet/exception.h>
#include <parquet/properties.h>

#include "ExportLogger.hpp"
#include "io/FileReplacement.hpp"

namespace keldrix::xport::writer {
namespace {

using util::logging::SourceLocation;

// An upper limit per group: 2500 rows become groups of 1024, 1024 and 452.
constexpr std::int64_t kParquetRowGroupRows = 1024;

// Takes the log line and the exception text separately, because some failures log more detail than
// they throw. `where` comes from the caller, so the log entry points at the failing step and not
// at this helper.
[[noreturn]] void fail(const SourceLocation& where, const std::string& logLine, const std::string& error) {
  util::logging::logAt(logger, util::logging::Severity::Error, where, logLine);
  throw std::runtime_error(error);
}

// Logs and throws `prefix` followed by the status text.
[[noreturn]] void fail(const SourceLocation& where, const std::string& prefix, const arrow::Status& status) {
  const std::string text = prefix + status.ToString();
  fail(where, text, text);
}

// The special counts under their labels, in file order; "-0" only when it counted something.
std::vector<std::pair<std::string, std::string>> labelledCounts(const SpecialCounts& counts) {
  std::vector<std::pair<std::string, std::string>> labelled{{"+Inf", std::to_string(counts.pos_inf)},
                                                            {"-Inf", std::to_string(counts.neg_inf)},
                                                            {"+0", std::to_string(counts.pos_zero)}};
  // Inserted here to keep its place between "+0" and "NaN": the list has four entries when no
  // negative zero was counted, and five otherwise.
  if (counts.neg_zero != 0) labelled.emplace_back("-0", std::to_string(counts.neg_zero));
  labelled.emplace_back("NaN", std::to_string(counts.nan));
  return labelled;
}

// One export file, written beside its target (see FileReplacement): the stream opens at
// construction, and `finish` closes it and puts the file in place. An unfinished file is
// removed when the object goes, leaving the target as it was.
class OutputFile {
 public:
  OutputFile(const std::string& path, std::string format)
      : replacement_(path), path_(path), format_(std::move(format)) {
    // Opens the replacement's path, not the target, so the existing file stays readable and
    // unchanged while writing goes on.
    auto opened = arrow::io::FileOutputStream::Open(replacement_.writePath(), /*append=*/false);
    if (!opened.ok()) {
      // The status text goes to the log only; the exception names the target path the caller asked
      // for.
      fail(KELDRIX_HERE, "Failed to open " + format_ + " file for writing: " + opened.status().ToString(),
           "Failed to open " + format_ + " file: " + path_);
    }
    stream_ = *std::move(opened);
  }

  const std::shared_ptr<arrow::io::FileOutputStream>& stream() const { return stream_; }

  // Must be the last call, after all content is written. Without it the target is never replaced.
  void finish() {
    // Closing comes before the commit because it can still report an error, and a file that failed
    // to close must not replace the target.
    if (const auto closed = stream_->Close(); !closed.ok()) {
      fail(KELDRIX_HERE, "Failed to close " + format_ + " file: ", closed);
    }
    // The commit reports failure only as false, so the message is built from the format and target
    // path.
    if (!replacement_.commit()) {
      const std::string text = "Failed to move " + format_ + " file into place: " + path_;
      fail(KELDRIX_HERE, text, text);
    }
  }

 private:
  core::io::FileReplacement replacement_;  // declared first: the stream closes before a temporary is removed
  std::string path_;
  std::string format_;
  std::shared_ptr<arrow::io::FileOutputStream> stream_;
};

}  // namespace

void saveArrowToParquet(const std::shared_ptr<arrow::Table>& table, const std::unique_ptr<SpecialCounts>& counts,
                        const std::string& path) {
  OutputFile file(path, "Parquet");
  auto schema = table->schema();
  if (counts) {
    auto metadata = std::make_shared<arrow::KeyValueMetadata>();
    for (const auto& [label, value] : labelledCounts(*counts)) metadata->Append(label, value);
    // Arrow schemas are immutable, so this makes a new one and leaves the caller's table as it
    // was.
    schema = schema->WithMetadata(metadata);
  } else {
    KELDRIX_EXPORT_LOG(Warning, "No special counts provided, skipping metadata.");
  }
  // Reuses the existing columns under the new schema; no bin data is copied.
  const auto labelled = arrow::Table::Make(schema, table->columns());

  const auto properties = parquet::WriterProperties::Builder().created_by("Tovalmere")->build();
  // The Arrow schema stored in the file carries the counts into its key-value metadata.
  const auto arrowProperties = parquet::ArrowWriterProperties::Builder().store_schema()->build();
  // A failed write throws parquet::ParquetStatusException from here, which skips `finish` and so
  // leaves the target in place.
  PARQUET_THROW_NOT_OK(parquet::arrow::WriteTable(*labelled, arrow::default_memory_pool(), file.stream(),
                                                  kParquetRowGroupRows, properties, arrowProperties));
  file.finish();
}

void saveArrowToCSV(const std::shared_ptr<arrow::Table>& table, const std::unique_ptr<SpecialCounts>& counts,
                    const std::string& path) {
  OutputFile file(path, "CSV");
  if (counts) {
    // Goes into the stream ahead of the table, so the block precedes the CSV header row. Two
    // positive infinities, for example, give the line "# +Inf: 2".
    std::string block = "# Special Value Counts\n";
    for (const auto& [label, value] : labelledCounts(*counts)) block += "# " + label + ": " + value + "\n";
    block += "#\n";
    if (const auto written = file.stream()->Write(block); !written.ok()) {
      fail(KELDRIX_HERE, "Failed to write CSV header metadata: " + written.ToString(),
           "Failed to write CSV metadata: " + written.ToString());
    }
  } else {
    KELDRIX_EXPORT_LOG(Warning, "No special counts provided, skipping CSV metadata.");
  }
  auto options = arrow::csv::WriteOptions::Defaults();
  options.include_header = true;
  // The CSV writer only borrows the stream; `file` keeps it open for `finish` to close.
  if (const auto written = arrow::csv::WriteCSV(*table, options, file.stream().get()); !written.ok()) {
    fail(KELDRIX_HERE, "Failed to write CSV: ", written);
  }
  file.finish();
}

void saveArrowToFile(const std::shared_ptr<arrow::Table>& table, const std::string& path) {
  OutputFile file(path, "Arrow");
  // The writer shares the stream and needs the schema up front, before any rows are written.
  auto made = arrow::ipc::MakeFileWriter(file.stream(), table->schema(), arrow::ipc::IpcWriteOptions::Defaults());
  if (!made.ok()) fail(KELDRIX_HERE, "Failed to create Arrow file writer: ", made.status());
  const auto writer = *std::move(made);
  if (const auto written = writer->WriteTable(*table); !written.ok()) {
    fail(KELDRIX_HERE, "Failed to write Arrow file: ", written);
  }
  // Closing the IPC writer writes the file's footer; the stream is closed after it.
  if (const auto closed = writer->Close(); !closed.ok()) fail(KELDRIX_HERE, "Failed to close Arrow file: ", closed);
  file.finish();
}

}  // namespace keldrix::xport::writer
