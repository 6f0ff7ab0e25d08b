/*
 * Offers the export of a histogram buffer under one Python name with two overloads, for a buffer
 * in memory and for a file on disk. The file form loads its input through loadBufferFile, and both
 * end in exportKeldrix.
 */
#include "ExportBindings.hpp"

#include <vector>

#include "BufferBytes.hpp"
#include "BufferFiles.hpp"
#include "PathArguments.hpp"
#include "io/FilePath.hpp"

namespace py = pybind11;
using keldrix::core::io::requirePathWithoutNul;
using keldrix::xport::ExportFormat;

namespace pykeldrix {

void loadExportInputFile(const std::string& input_path, const std::string& output_path, ExportFormat format) {
  // The input path gets its own NUL check later, inside loadBufferFile, so when both paths are bad
  // the output path is the one reported.
  requirePathWithoutNul(output_path);
  keldrix::xport::requireExportFormat(format);
  // The messages go by position to open, size and read failures; the last two share a text, so a
  // caller cannot tell them apart.
  const std::vector<char> buffer = loadBufferFile(
      input_path, {"Failed to open input file: ", "Failed to read input file: ", "Failed to read input file: "});
  keldrix::xport::exportKeldrix(buffer, output_path, format);
}

void registerExportBindings(py::module_& module) {
  // The enumeration has to be registered before the functions below, because pybind11 converts
  // their default ExportFormat::ARROW to a Python object as they are defined.
  py::enum_<ExportFormat>(module, "ExportFormat", "Export format options for Keldrix")
      .value("ARROW", ExportFormat::ARROW)
      .value("PARQUET", ExportFormat::PARQUET)
      .value("CSV", ExportFormat::CSV)
      .export_values();

  // A `bytes` first argument selects the buffer form, a path the path form.
  module.def(
      "export_tree",
      [](const py::bytes& buffer, const OutputPath& output_path, ExportFormat format) {
        // Checked first, so a bad path is refused before the whole buffer is copied.
        requirePathWithoutNul(output_path.path);
        keldrix::xport::exportKeldrix(bytesToVector(buffer), output_path.path, format);
      },
      py::arg("buffer"), py::arg("output_path"), py::arg("format") = ExportFormat::ARROW,
      "Export an in-memory serialized Keldrix buffer to Arrow, Parquet or CSV.");
  module.def(
      "export_tree",
      [](const ExportInputPath& input_path, const OutputPath& output_path, ExportFormat format) {
        loadExportInputFile(input_path.path, output_path.path, format);
      },
      py::arg("input_path"), py::arg("output_path"), py::arg("format") = ExportFormat::ARROW,
      "Read and Keldrix file from disk and export it to Arrow, Parquet or CSV");
}

}  // namespace pykeldrix
