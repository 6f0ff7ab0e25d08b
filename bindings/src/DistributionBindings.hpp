#pragma once

#include <pybind11/pybind11.h>

namespace pykeldrix {

// Registers the query class Percentile.
void registerPercentile(pybind11::module_& module);

// Registers the query class CDF.
void registerCDF(pybind11::module_& module);

}  // namespace pykeldrix
