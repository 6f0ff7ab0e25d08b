#include "KeldrixExporter.hpp"

#include <stdexcept>
#include <variant>

#include "ExportLogger.hpp"
#include "bin-boundary/BinBoundary.hpp"
#include "core/ArrowTableBuilder.hpp"
#include "writer/ArrowWriter.hpp"

namespace keldrix::xport {

void exportKeldrix(const std::vector<char>& buffer, const std::string& path, ExportFormat format) {
  query::bin_boundary::BinBoundary binBoundary(buffer);
  const auto result = binBoundary.generateBinBoundaries();
  const auto boundaries = result.getBoundaries();
  const auto counts = result.getSpecialCounts();

  // The table is complete before any file is opened.
  if (boundaries->valueless_by_exception()) {
    KELDRIX_EXPORT_LOG(Error, "Unknown BinBoundary variant type");
    throw std::runtime_error("Unknown BinBoundary variant type");
  }
  const auto table = std::visit([](const auto& bins) { return core::toArrowTable(bins); }, *boundaries);

  switch (format) {
    case ExportFormat::PARQUET:
      writer::saveArrowToParquet(table, counts, path);
      break;
    case ExportFormat::CSV:
      writer::saveArrowToCSV(table, counts, path);
      break;
    default:
      writer::saveArrowToFile(table, path);
  }
}

}  // namespace keldrix::xport
