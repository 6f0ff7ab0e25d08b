/*
 * Copies buffers between Python `bytes` and C++ vectors, and reports a build cut short by the size
 * cap as a Python warning.
 */
#include "BufferBytes.hpp"

#include <string_view>

namespace py = pybind11;

namespace pykeldrix {

std::vector<char> bytesToVector(const py::bytes& bytes) {
  // The view carries its length, so NUL bytes inside the buffer are kept.
  const auto text = static_cast<std::string_view>(bytes);
  return {text.begin(), text.end()};
}

std::string truncationWarning(std::int32_t row) {
  const auto last = std::to_string(row);
  return "Input truncated at row " + last +
         ": the trie passed the 1 GiB size cap there, so the buffer holds rows 0 to " + last + " only";
}

py::bytes bytesFromBuild(const std::vector<char>& buffer, const keldrix::core::SizeCapStop& stop) {
  py::bytes result(buffer.data(), buffer.size());
  // A nonzero result means the Python error is already set; the throw then drops the finished
  // copy.
  if (stop.stopped && PyErr_WarnEx(PyExc_RuntimeWarning, truncationWarning(stop.row).c_str(), 1) != 0) {
    throw py::error_already_set();
  }
  return result;
}

}  // namespace pykeldrix
