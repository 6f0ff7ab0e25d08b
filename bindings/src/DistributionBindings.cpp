/*
 * Binds two independent queries over a serialized histogram, one for percentiles and one for the
 * cumulative distribution. Both constructors go through queryFromBytes, so an instance does not
 * need the caller's `bytes` once it is built. The query methods are bound directly to the C++
 * member functions.
 */
#include "DistributionBindings.hpp"

#include "BufferBytes.hpp"
#include "cdf/CDF.hpp"
#include "percentile/Percentile.hpp"

namespace py = pybind11;
using keldrix::query::cdf::CDF;
using keldrix::query::percentile::Percentile;

namespace pykeldrix {

// The constructor's buffer can be given by keyword, but get_percentile declares no argument name,
// so a keyword call to it raises TypeError.
void registerPercentile(py::module_& module) {
  // The percentile has no keyword name: it is passed by position only.
  py::class_<Percentile>(module, "Percentile")
      .def(queryFromBytes<Percentile>(), py::arg("buffer"))
      .def("get_percentile", &Percentile::getPercentile, R"(
    Get the percentile value from the trie.
    Args:
      percentile (float): The percentile to calculate (0-100).
    Returns:
      The calculated percentile value. Returns -inf if the percentile
      cannot be calculated. Should not occur unless the trie is empty.
    )");
}

void registerCDF(py::module_& module) {
  // A standard exception thrown while the buffer is parsed reaches Python through pybind11's
  // translation, std::runtime_error as RuntimeError and std::invalid_argument as ValueError, and
  // no usable instance results.
  py::class_<CDF>(module, "CDF", R"(
    Cumulative Distribution Function (CDF) over a histogram buffer.

    The trie is expected to be serialized in a specific format. Currently
    supported formats are 1DxT, 1DxF, and 1DxP. The class must be initialized
    with a valid buffer containing the serialized trie data. Unsupported trie
    configurations will throw an error.
    )")
      .def(queryFromBytes<CDF>(), py::arg("buffer"))
      .def("get_cdf", &CDF::getCDF, py::arg("value"), py::arg("interpolate") = false, R"(
    Get the cumulative distribution function value P(X <= value) for the
    histogram, in the range [0, 1].

    Args:
      value (float): The query point at which to evaluate the CDF. Supports
        +/-inf.
      interpolate (bool): If True, linearly interpolate within the bin that
        contains `value`. If False (the default), use the step function (the
        bin containing `value` is not counted).

    Returns:
      The CDF value in [0, 1]. Returns 0.0 for an empty histogram.
    )");
}

}  // namespace pykeldrix
