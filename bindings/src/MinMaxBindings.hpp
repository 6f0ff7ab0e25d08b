#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace pykeldrix {

// Registers the query class MinMax; its record class MinMaxResult comes after it.
void registerMinMax(pybind11::module_& module);

// Registers the list class over MinMaxResult records under `name` and returns it.
pybind11::object registerMinMaxResultVector(pybind11::module_& module, const std::string& name);

}  // namespace pykeldrix
