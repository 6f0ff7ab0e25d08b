#pragma once

#include <pybind11/pybind11.h>

namespace pykeldrix {

// Registers the query class BoundingBox, before the box records it takes and returns.
void registerBoundingBox(pybind11::module_& module);

// Register the box records: value boxes, and bin-index boxes with a match flag per side.
void registerBoundingBoxCoordinate2D(pybind11::module_& module);
void registerBoundingBoxBinIndices2D(pybind11::module_& module);
void registerBoundingBoxCoordinate3D(pybind11::module_& module);
void registerBoundingBoxBinIndices3D(pybind11::module_& module);

}  // namespace pykeldrix
