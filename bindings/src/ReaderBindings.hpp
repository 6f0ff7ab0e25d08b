#pragma once

#include <pybind11/pybind11.h>

namespace pykeldrix {

// Registers the enumeration ConfigWire (members exported), the classes KeldrixHeader and
// KeldrixReader, and the function read with its two overloads: read(buffer), then
// read(path).
void registerReaderBindings(pybind11::module_& module);

}  // namespace pykeldrix
