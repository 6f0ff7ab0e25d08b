#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "KeldrixExporter.hpp"

namespace pykeldrix {

// Exports the buffer file at `input_path` as exportKeldrix exports a buffer. Throws
// std::invalid_argument for a path holding a NUL character or an unknown format (before
// anything is read), std::runtime_error "Failed to open input file: " or "Failed to read input
// file: " followed by the path when the input cannot be read whole, and the header check's
// error for a file that does not start with a buffer's header (before its body is read); no
// output is written then.
void loadExportInputFile(const std::string& input_path, const std::string& output_path,
                         keldrix::xport::ExportFormat format);

// Registers the enumeration ExportFormat (members exported) and the two forms of export_tree.
void registerExportBindings(pybind11::module_& module);

}  // namespace pykeldrix
