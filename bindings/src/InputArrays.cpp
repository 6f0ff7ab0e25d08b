/*
 * Turns NumPy arrays into FPHArray views, which carry a pointer, a 32-bit length and an element
 * type but no ownership. There are two routes: buildFPHArray returns a Python object that keeps
 * its array alive, while numpyToFPHArray gives C++ code a bare view whose array the caller must
 * hold. Both refuse arrays that are not one-dimensional and share the length check in viewOf.
 */
#include "InputArrays.hpp"

#include <pybind11/numpy.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace py = pybind11;

namespace pykeldrix {
namespace {

// A view returned to Python together with the NumPy array that owns its elements: the
// argument itself, or the array that the conversion pass made from it.
struct OwnedView {
  FPHArray view;
  py::array owner;
};

}  // namespace
}  // namespace pykeldrix

namespace pybind11::detail {

// Returns an OwnedView as a new FPHArray object that keeps its owner alive.
template <>
struct type_caster<pykeldrix::OwnedView> {
  // Borrows FPHArray's name so that signatures show the Python class rather than OwnedView.
  static constexpr auto name = make_caster<FPHArray>::name;

  static handle cast(pykeldrix::OwnedView&& src, return_value_policy, handle parent) {
    object result =
        reinterpret_steal<object>(make_caster<FPHArray>::cast(std::move(src.view), return_value_policy::move, parent));
    // Ties the array to the new object: the reference is dropped when the FPHArray is collected,
    // so the elements last as long as the view.
    keep_alive_impl(result, src.owner);
    return result.release();
  }
};

}  // namespace pybind11::detail

namespace pykeldrix {
namespace {

void requireOneDimension(const py::buffer_info& buffer) {
  if (buffer.ndim != 1) throw std::runtime_error("Input array must be 1-dimensional");
}

// The length is a signed 32-bit count, so a longer array is refused rather than cut short.
FPHArray viewOf(const py::buffer_info& buffer, FPH_dtype type) {
  const auto length = buffer.shape[0];
  // A length of 2,147,483,647 passes and 2,147,483,648 raises ValueError; zero is accepted.
  if (length > std::numeric_limits<std::int32_t>::max()) {
    throw py::value_error("Input array has " + std::to_string(length) + " elements; at most " +
                          std::to_string(std::numeric_limits<std::int32_t>::max()) + " are supported");
  }
  return {buffer.ptr, static_cast<std::int32_t>(length), type};
}

template <class T, FPH_dtype Type>
void defineBuildOverload(py::module_& module, const char* doc) {
  module.def(
      "buildFPHArray",
      [](const py::array_t<T, py::array::c_style>& values) {
        const auto buffer = values.request();
        requireOneDimension(buffer);
        return OwnedView{viewOf(buffer, Type), values};
      },
      py::arg("values"), doc);
}

// Requests the buffer without copying or asking for write access, so read-only arrays work, but a
// slice with gaps, such as a[::2] over ten elements, raises instead of being packed.
py::buffer_info contiguousBuffer(py::handle array) {
  auto* request = new Py_buffer();
  if (PyObject_GetBuffer(array.ptr(), request, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) != 0) {
    delete request;
    throw py::error_already_set();
  }
  // Takes ownership of request and releases the Python buffer when destroyed; the failure branch
  // has no such owner and deletes it by hand.
  return py::buffer_info(request);
}

template <class T>
bool holds(py::handle array) {
  return py::isinstance<py::array_t<T>>(array);
}

// Matches the dtype without converting: an int16 array fits none of the four and raises
// RuntimeError.
FPH_dtype elementType(py::handle array) {
  if (holds<double>(array)) return FPH_dtype::Double;
  if (holds<float>(array)) return FPH_dtype::Float;
  if (holds<std::int64_t>(array)) return FPH_dtype::Int64;
  if (holds<std::int32_t>(array)) return FPH_dtype::Int32;
  throw std::runtime_error("Unsupported NumPy dtype for FPHArray. Supported types: float64, float32, int64, int32.");
}

}  // namespace

FPHArray numpyToFPHArray(py::handle array) {
  const auto buffer = contiguousBuffer(array);
  requireOneDimension(buffer);
  return viewOf(buffer, elementType(array));
}

void registerInputArrays(py::module_& module) {
  py::enum_<FPH_dtype>(module, "FPH_dtype")
      .value("Double", FPH_dtype::Double)
      .value("Float", FPH_dtype::Float)
      .value("Int32", FPH_dtype::Int32)
      .value("Int64", FPH_dtype::Int64)
      .export_values();

  py::class_<FPHArray>(module, "FPHArray")
      .def_property_readonly("values",
                             [](const FPHArray& array) -> py::object {
                               // A capsule cannot hold a null pointer, so None stands in for it.
                               if (array.values == nullptr) return py::none();
                               return py::capsule(array.values);
                             })
      .def_property_readonly("length", [](const FPHArray& array) { return array.length; })
      .def_property_readonly("type", [](const FPHArray& array) { return array.type; })
      .def_property_readonly("_array", [](py::object self) { return self; });

  // Order matters: pybind11 tries the overloads first without conversion, then again with it. An
  // int16 array matches none exactly, so the double overload, registered first, takes it as
  // float64.
  defineBuildOverload<double, FPH_dtype::Double>(module, "Build an FPHArray[Double] from a numpy array of doubles");
  defineBuildOverload<float, FPH_dtype::Float>(module, "Build an FPHArray[Float] from a numpy array of floats");
  defineBuildOverload<std::int32_t, FPH_dtype::Int32>(module, "Build an FPHArray[Int32] from a numpy array of int32");
  defineBuildOverload<std::int64_t, FPH_dtype::Int64>(module, "Build an FPHArray[Int64] from a numpy array of int64");
}

}  // namespace pykeldrix
