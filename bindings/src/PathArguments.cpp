/*
 * Turns a Python path argument into the bytes of a `std::string`, under the rules of the parameter
 * it was given for. `loadPath` sorts the object by type, and the helpers overwrite `path` with the
 * content. Returning false lets pybind11 try the next overload, while an exception ends the whole
 * call.
 */
#include "PathArguments.hpp"

#include "ArgumentDescriptions.hpp"

namespace py = pybind11;

namespace pykeldrix {
namespace {

// The type's name is clipped: a refusal stays short whatever class it names.
[[noreturn]] void refuse(py::handle source, const PathRules& rules) {
  throw py::type_error(rules.refusal + typeNameOf(source));
}

void assignUtf8(py::handle text, std::string& path) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (utf8 == nullptr) {
    // Python's own encoding error is dropped here, because the exception thrown next sets another
    // one.
    PyErr_Clear();
    throw py::type_error("a path must be encodable as UTF-8: this str holds a lone surrogate");
  }
  path.assign(utf8, static_cast<std::size_t>(size));
}

void assignBytes(py::handle bytes, std::string& path) {
  path.assign(PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

}  // namespace

bool loadPath(py::handle source, const PathRules& rules, std::string& path) {
  if (PyUnicode_Check(source.ptr())) {
    assignUtf8(source, path);
  } else if (PyBytes_Check(source.ptr())) {
    if (!rules.takesBytes) return false;
    assignBytes(source, path);
  } else if (PyByteArray_Check(source.ptr())) {
    if (!rules.takesBytearray) refuse(source, rules);
    path.assign(PyByteArray_AS_STRING(source.ptr()), static_cast<std::size_t>(PyByteArray_GET_SIZE(source.ptr())));
  } else if (py::hasattr(py::type::handle_of(source), "__fspath__")) {
    // `__fspath__` is looked up on the type, as os.fspath does, so an attribute set on one
    // instance does not count. An exception raised inside it reaches the caller unchanged.
    const auto fspath = py::reinterpret_steal<py::object>(PyOS_FSPath(source.ptr()));
    if (!fspath) throw py::error_already_set();
    if (PyUnicode_Check(fspath.ptr())) {
      assignUtf8(fspath, path);
    } else {
      assignBytes(fspath, path);  // os.fspath gives str or bytes, or raises
    }
  } else {
    refuse(source, rules);
  }
  return true;
}

}  // namespace pykeldrix
