#pragma once

// The export of one buffer's populated bins to a file: the bins with their value bounds become
// an Arrow table, written as an Arrow IPC, Parquet or CSV file. Buffers of 1DxT, 1DxF, 1DxP,
// 2DxP, 3DxP and 4DxP are exported; any other is refused before a file is touched.

#include <string>
#include <vector>

namespace keldrix::xport {

enum class ExportFormat : int {
  ARROW = 0,
  PARQUET = 1,
  CSV = 2,
};

// Throws std::invalid_argument "Unknown export format: " followed by the value for a format
// outside the enumeration, and logs it.
void requireExportFormat(ExportFormat format);

// Writes the bins of `buffer` to `path`: Parquet and CSV files also carry the buffer's
// special-value counts. An existing file at `path` is replaced only once the new one is
// complete. A format value outside the enumeration throws std::invalid_argument "Unknown
// export format: " followed by the value, before the buffer is read. Every failure is an
// exception; the buffer is not changed.
void exportKeldrix(const std::vector<char>& buffer, const std::string& path, ExportFormat format);

}  // namespace keldrix::xport
