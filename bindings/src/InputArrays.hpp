#pragma once

#include <pybind11/pybind11.h>

#include "common/FPHArray.hpp"

namespace pykeldrix {

// Registers the enumeration FPH_dtype (members exported), the class FPHArray and the four
// overloads of buildFPHArray.
void registerInputArrays(pybind11::module_& module);

// A view of a C-contiguous, one-dimensional float64, float32, int64 or int32 NumPy array,
// valid while the caller keeps the array alive and unchanged.
FPHArray numpyToFPHArray(pybind11::handle array);

}  // namespace pykeldrix
