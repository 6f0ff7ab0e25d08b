/*
 * Binds the MinMax query, built from a serialized buffer, and the list class for MinMaxResult
 * records. The two functions are separate so that module initialization can define the record
 * class between them, before the list class that holds it.
 */
#include "MinMaxBindings.hpp"

#include "BufferBytes.hpp"
#include "ResultLists.hpp"
#include "minmax/MinMax.hpp"

namespace py = pybind11;
using keldrix::query::minmax::MinMax;
using keldrix::query::minmax::MinMaxResult;

namespace pykeldrix {

// The four properties are bound to member functions, so each read calls the getter again rather
// than returning a stored Python value. For an empty structure the docstrings promise -inf as the
// minimum and inf as the maximum, not an error.
void registerMinMax(py::module_& module) {
  py::class_<MinMax>(module, "MinMax", R"(
    Class to calculate min and max values from a trie structure.
    The trie is expected to be serialized in a specific format. Currently
    supported formats are 1DxT, 1DxF, and 1DxP. The class must be initialized
    with a valid buffer containing the serialized trie data. Unsupported trie
    configurations will throw an error.
    )")
      .def(queryFromBytes<MinMax>(), py::arg("buffer"))
      .def_property_readonly("min", &MinMax::getMin, R"(
    Get the min value from the trie.
    @return The calculated min value. Returns -inf if the min cannot be
    calculated. Should not occur unless the trie is empty.
    )")
      .def_property_readonly("max", &MinMax::getMax, R"(
    Get the max value from the trie.
    @return The calculated max value. Returns inf if the max cannot be
    calculated. Should not occur unless the trie is empty.
    )")
      .def_property_readonly("min_value", &MinMax::getMinValue, R"(
    Get the smallest value that is set in the histogram.
    @return The calculated min value. Returns -inf if the min cannot be
    calculated. Should not occur unless the histogram is empty.
    )")
      .def_property_readonly("max_value", &MinMax::getMaxValue, R"(
    Get the largest value that is set in the histogram.
    @return The calculated max value. Returns inf if the max cannot be
    calculated. Should not occur unless the histogram is empty.
    )");
}

// The element type is fixed here; the list behaviour comes from the shared template.
py::object registerMinMaxResultVector(py::module_& module, const std::string& name) {
  return detail::bindResultList<MinMaxResult>(module, name);
}

}  // namespace pykeldrix
