/*
 * Turns a raw buffer into one output file: the format is checked, the bins and special-value
 * counts are computed, the bins become an Arrow table, and one writer saves it.
 */
#include "KeldrixExporter.hpp"

#include <stdexcept>
#include <string>
#include <variant>

#include "ExportLogger.hpp"
#include "bin-boundary/BinBoundary.hpp"
#include "core/ArrowTableBuilder.hpp"
#include "writer/ArrowWriter.hpp"

namespace keldrix::xport {

void requireExportFormat(ExportFormat format) {
  if (format != ExportFormat::ARROW && format != ExportFormat::PARQUET && format != ExportFormat::CSV) {
    const auto value = std::to_string(static_cast<int>(format));
    KELDRIX_EXPORT_LOG(Error, "Unknown export format: {}", value);
    throw std::invalid_argument("Unknown export format: " + value);
  }
}

void exportKeldrix(const std::vector<char>& buffer, const std::string& path, ExportFormat format) {
  requireExportFormat(format);
  query::bin_boundary::BinBoundary binBoundary(buffer);
  const auto result = binBoundary.generateBinBoundaries();
  const auto boundaries = result.getBoundaries();
  const auto counts = result.getSpecialCounts();

  // The table is complete before any file is opened.
  if (boundaries->valueless_by_exception()) {
    KELDRIX_EXPORT_LOG(Error, "Unknown BinBoundary variant type");
    throw std::runtime_error("Unknown BinBoundary variant type");
  }
  // The record type held by the variant picks the toArrowTable overload, and with it the number of
  // columns.
  const auto table = std::visit([](const auto& bins) { return core::toArrowTable(bins); }, *boundaries);

  // No default is needed, because requireExportFormat has already thrown for other values. The
  // Arrow IPC branch passes no counts, as its writer takes none.
  switch (format) {
    case ExportFormat::PARQUET:
      writer::saveArrowToParquet(table, counts, path);
      break;
    case ExportFormat::CSV:
      writer::saveArrowToCSV(table, counts, path);
      break;
    case ExportFormat::ARROW:
      writer::saveArrowToFile(table, path);
  }
}

}  // namespace keldrix::xport
