#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace pykeldrix {

// Registers the record class TopKResult.
void registerTopKResult(pybind11::module_& module);

// Registers the list class over TopKResult records under `name` and returns it.
pybind11::object registerTopKResultVector(pybind11::module_& module, const std::string& name);

// Registers the query class TopK.
void registerTopK(pybind11::module_& module);

}  // namespace pykeldrix
