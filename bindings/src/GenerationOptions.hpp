#pragma once

#include <pybind11/pybind11.h>

namespace pykeldrix {

// Registers the enumeration ConfigType (members exported), the class KeldrixOptions and the
// four overloads of generate, for one to four NumPy arrays.
void registerGenerationOptions(pybind11::module_& module);

}  // namespace pykeldrix
