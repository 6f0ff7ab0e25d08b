#pragma once

// The three files a table of bins is exported to: Parquet, with the special-value counts as
// key-value metadata; CSV, behind a comment block of the same counts; and the Arrow IPC file
// format, without them. Each writer writes its file beside the target and puts it in place only
// once every byte is written and the file is closed, so a failed export leaves any file that was
// there unchanged and no partial file behind. Failures are exceptions (std::runtime_error, or
// parquet::ParquetStatusException for a failed Parquet write), logged to the export logger.

#include <memory>
#include <string>

#include "common/Classification.hpp"

namespace arrow {
class Table;
}

namespace keldrix::xport::writer {

// Writes the table as a Parquet file in row groups of at most 1024 rows, created by "Tovalmere",
// storing its Arrow schema, and whose
// key-value metadata holds "+Inf", "-Inf", "+0", "-0" (only when not 0) and "NaN" with their
// counts as decimal text, in that order; without counts the metadata holds only the schema.
void saveArrowToParquet(const std::shared_ptr<arrow::Table>& table, const std::unique_ptr<SpecialCounts>& counts,
                        const std::string& path);

// Writes the comment block "# Special Value Counts", one "# <label>: <count>" line per count as
// in Parquet and a closing "#" line, then the table as CSV with a header row.
void saveArrowToCSV(const std::shared_ptr<arrow::Table>& table, const std::unique_ptr<SpecialCounts>& counts,
                    const std::string& path);

// Writes the table as an Arrow IPC file.
void saveArrowToFile(const std::shared_ptr<arrow::Table>& table, const std::string& path);

}  // namespace keldrix::xport::writer
