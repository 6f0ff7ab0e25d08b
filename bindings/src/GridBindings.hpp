#pragma once

#include <pybind11/pybind11.h>

#include "grid/GridRecords.hpp"

namespace pykeldrix {

// Create the grid enumerations without members; the module adds them.
pybind11::enum_<keldrix::query::grid::GridScaling> registerGridScaling(pybind11::module_& module);
pybind11::enum_<keldrix::query::grid::IntervalKind> registerIntervalKind(pybind11::module_& module);

// Registers the axis request GridAxisSpec; GridScaling must have its members already (the
// constructor's default scaling is Linear).
void registerGridAxisSpec(pybind11::module_& module);

// Registers the query class GridQuery, after GridAxisSpec and GridResult.
void registerGridQuery(pybind11::module_& module);

}  // namespace pykeldrix
