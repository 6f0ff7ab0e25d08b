#include "ArgumentDescriptions.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "LiveSelf.hpp"

namespace py = pybind11;

namespace pykeldrix {
namespace {

constexpr std::size_t kShortRepr = 100;      // the longest repr shown as it is
constexpr std::size_t kShortContainer = 10;  // items of a container whose repr may be made
constexpr int kNestingLimit = 3;             // containers within containers whose repr may be made
constexpr std::size_t kTypeNameLimit = 200;  // as Python's own messages clip a type's name

// Clears the error of a failed C API call when it is an Exception; KeyboardInterrupt,
// SystemExit and other BaseExceptions go on to the caller.
void clearException() {
  if (!PyErr_ExceptionMatches(PyExc_Exception)) throw py::error_already_set();
  PyErr_Clear();
}

// The size of an object whose repr grows with its contents, read from its concrete type.
struct Extent {
  std::size_t count;
  const char* unit;        // singular; every unit's plural adds an s
  std::size_t reprLength;  // the least length of its repr, without a container's items
  bool container;
};

// A container's brackets and separators: "[a, b]" and "{k: v}" around their items.
constexpr std::size_t bracketsOf(std::size_t items, std::size_t perItem) { return items == 0 ? 2 : perItem * items; }

std::optional<Extent> extentOf(py::handle object) {
  PyObject* o = object.ptr();
  const auto size = [](Py_ssize_t n) { return static_cast<std::size_t>(n); };
  if (PyUnicode_Check(o)) {
    const std::size_t characters = size(PyUnicode_GET_LENGTH(o));
    return Extent{characters, "character", characters + 2, false};
  }
  if (PyLong_Check(o)) {
    // a number of b bits has at least (b - 1) log10(2) + 1 decimal digits
    const std::size_t bits = _PyLong_NumBits(o);
    return Extent{bits, "bit", bits == 0 ? 1 : (bits - 1) * 30'102 / 100'000 + 1, false};
  }
  const auto container = [](Py_ssize_t items, std::size_t perItem) {
    return Extent{static_cast<std::size_t>(items), "item", bracketsOf(static_cast<std::size_t>(items), perItem), true};
  };
  if (PyList_Check(o)) return container(PyList_GET_SIZE(o), 2);
  if (PyTuple_Check(o)) return container(PyTuple_GET_SIZE(o), 2);
  if (PyAnySet_Check(o)) return container(PySet_GET_SIZE(o), 2);
  if (PyDict_Check(o)) return container(PyDict_GET_SIZE(o), 4);
  if (PyObject_CheckBuffer(o)) {
    // bytes, bytearray, memoryview, NumPy arrays and any other buffer, counted in items of
    // its format (bytes where an item is one byte)
    Py_buffer view;
    if (PyObject_GetBuffer(o, &view, PyBUF_RECORDS_RO) != 0) {
      clearException();
      return std::nullopt;
    }
    const std::size_t itemSize = view.itemsize > 0 ? size(view.itemsize) : 1;
    const std::size_t items = size(view.len) / itemSize;
    PyBuffer_Release(&view);
    return Extent{items, itemSize == 1 ? "byte" : "item", items, false};
  }
  return std::nullopt;
}

// Calls `visit` with a strong reference to every item of a list, tuple, set or dict (keys and
// values), read through the concrete type; stops at the first false. A set subclass with an
// __iter__ of its own is refused: the set's repr would run it.
template <class Visit>
bool everyItem(py::handle container, Visit&& visit) {
  PyObject* o = container.ptr();
  const auto held = [](PyObject* item) { return py::reinterpret_borrow<py::object>(item); };
  if (PyList_Check(o) || PyTuple_Check(o)) {
    // the macros read a list's or a tuple's own items, as the repr of either does
    for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(o); ++i) {
      if (!visit(held(PySequence_Fast_GET_ITEM(o, i)))) return false;
    }
  } else if (PyDict_Check(o)) {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(o, &position, &key, &value)) {
      const py::object heldKey = held(key);
      const py::object heldValue = held(value);
      if (!visit(heldKey) || !visit(heldValue)) return false;
    }
  } else {
    if (Py_TYPE(o)->tp_iter != PySet_Type.tp_iter) return false;
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    Py_hash_t hash = 0;
    while (_PySet_NextEntry(o, &position, &key, &hash)) {
      if (!visit(held(key))) return false;
    }
  }
  return true;
}

// Adds up, from sizes alone, the least length that the repr of an argument reaches, its
// items' reprs included, and stops as soon as it passes kShortRepr: the look never goes past
// that many objects, whatever the nesting.
class ReprLength {
 public:
  // Whether the repr of `object` may still be short and is safe to make.
  bool add(py::handle object, int depth) {
    if (isUnmadeInstance(object)) return false;
    const auto extent = extentOf(object);
    if (!extent) return count(1);
    if (!count(extent->reprLength)) return false;
    if (!extent->container) return true;
    if (extent->count > kShortContainer || depth >= kNestingLimit) return false;
    return everyItem(object, [&](py::handle item) { return add(item, depth + 1); });
  }

 private:
  bool count(std::size_t characters) {
    total += characters;
    return total <= kShortRepr;
  }

  std::size_t total = 0;
};

std::string grouped(std::size_t count) {
  std::string digits = std::to_string(count);
  for (auto at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The repr of `object`; nullopt when it raises an Exception.
std::optional<std::string> reprOf(py::handle object) {
  const auto repr = py::reinterpret_steal<py::object>(PyObject_Repr(object.ptr()));
  if (!repr) {
    clearException();
    return std::nullopt;
  }
  return utf8Of(repr);
}

}  // namespace

std::string utf8Of(py::handle text) {
  const auto bytes = py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(text.ptr(), "utf-8", "backslashreplace"));
  if (!bytes) throw py::error_already_set();
  return {PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr()))};
}

std::string typeNameOf(py::handle object) {
  std::string_view name = Py_TYPE(object.ptr())->tp_name;
  if (name.size() > kTypeNameLimit) {
    std::size_t end = kTypeNameLimit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;  // a continuation byte
    name = name.substr(0, end);
  }
  return std::string(name);
}

std::string describeArgument(py::handle argument) {
  if (ReprLength().add(argument, 0)) {
    if (auto text = reprOf(argument); !text) {
      return "<repr raised Error>";
    } else if (text->size() <= kShortRepr) {
      return *std::move(text);
    }
  }
  const auto extent = isUnmadeInstance(argument) ? std::nullopt : extentOf(argument);
  if (!extent) return "<" + typeNameOf(argument) + " object>";
  return "<" + typeNameOf(argument) + " of " + grouped(extent->count) + " " + extent->unit +
         (extent->count == 1 ? ">" : "s>");
}

}  // namespace pykeldrix
