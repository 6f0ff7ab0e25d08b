#pragma once

#include <pybind11/pybind11.h>

namespace pykeldrix {

// Registers generate_1DxT ... generate_4DxPc, one function per configuration with a Python
// entry; each takes FPHArray objects and default_mode and calls its configuration's builder.
void registerGenerateFunctions(pybind11::module_& module);

}  // namespace pykeldrix
