/*
 * Binds the grid query for Python: two enumerations, the axis request and the query class built
 * from a serialized buffer. A caller fills one GridAxisSpec per dimension and passes the list to
 * get_grid. The enumerations are returned unfinished so that module initialization can chain their
 * members on, which must happen before registerGridAxisSpec runs.
 */
#include "GridBindings.hpp"

#include <pybind11/stl.h>

#include <cstddef>
#include <cstdint>

#include "BufferBytes.hpp"
#include "grid/GridQuery.hpp"

namespace py = pybind11;
using namespace keldrix::query::grid;

namespace pykeldrix {

py::enum_<GridScaling> registerGridScaling(py::module_& module) {
  return py::enum_<GridScaling>(module, "GridScaling", R"(
    How a grid query's per-axis range is divided into steps.

    Linear:         equal-width steps.
    Multiplicative: geometric (log-spaced) steps. Only valid when the
                    resolved finite interior of the axis is strictly positive.
    )");
}

py::enum_<IntervalKind> registerIntervalKind(py::module_& module) {
  return py::enum_<IntervalKind>(module, "IntervalKind", R"(
    Kind of an output partition on a grid-query axis.

    Finite: a bounded interval on the real axis.
    NegInf: the (-inf, x) partition surfaced when min is -inf.
    PosInf: the (x, +inf) partition surfaced when max is +inf.
    )");
}

// The scaling default is converted to Python, and its repr put into the signature text, while the
// constructor is being defined. GridScaling must therefore be registered with its members by then.
void registerGridAxisSpec(py::module_& module) {
  // `scaling` is read as a copy, so an object read earlier keeps its value after an assignment.
  py::class_<GridAxisSpec>(module, "GridAxisSpec", R"(
    One axis of a grid query: requested [min, max] range, number of
    partitions, and scaling. min may be -inf and max may be +inf to mean
    "start/end at the data extent" while surfacing the infinity as its
    own entry.
    )")
      .def(py::init<>())
      .def(py::init([](double min, double max, std::uint32_t steps, GridScaling scaling) {
             // The braces fill the struct by position, so this order must match its field
             // declarations. Values are stored as given; a negative steps fails conversion to the
             // unsigned type and raises TypeError.
             return GridAxisSpec{min, max, steps, scaling};
           }),
           py::arg("min"), py::arg("max"), py::arg("steps"), py::arg("scaling") = GridScaling::Linear)
      .def_readwrite("min", &GridAxisSpec::min)
      .def_readwrite("max", &GridAxisSpec::max)
      .def_readwrite("steps", &GridAxisSpec::steps)
      .def_property(
          "scaling", [](const GridAxisSpec& spec) { return spec.scaling; },
          [](GridAxisSpec& spec, GridScaling scaling) { spec.scaling = scaling; });
}

// The max_cells cap counts cells, the product over the axes: two axes of 1,000 partitions project
// to exactly 1,000,000 and fit, while three of 101 project to 1,030,301 and exceed the default.
void registerGridQuery(py::module_& module) {
  py::class_<GridQuery>(module, "GridQuery", R"(
    Grid query over a multi-dimensional Precise histogram buffer (2DxP,
    3DxP, or 4DxP). Subdivides the requested per-axis range into
    non-overlapping partitions aligned to internal bin edges and returns
    a count per grid cell. Other buffer configurations throw.
    )")
      .def(queryFromBytes<GridQuery>(), py::arg("buffer"))
      .def("get_grid", &GridQuery::getGrid, py::arg("axes"), py::arg("max_cells") = std::size_t{1000000}, R"(
      Run the grid query.

      Args:
        axes (list[GridAxisSpec]): One spec per dimension; len(axes)
          must equal the buffer's dimensionality.
        max_cells (int): Cap on the projected output cell count.
          Defaults to 1,000,000.

      Returns:
        GridResult: Per-axis partitions and a flat row-major count array.

      Raises:
        ValueError: malformed axis specs.
        RuntimeError: unsupported buffer (e.g. 1D) or projected cell
          count exceeds max_cells.
      )");
}

}  // namespace pykeldrix
