#include "ArgumentDescriptions.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "LiveInstances.hpp"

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

// What a refusal reads of an object through its concrete type's C API.
struct Reading {
  bool reprMayBeMade = false;  // its repr is a known type's code, whose cost its reading bounds
  std::size_t reprLength = 0;  // the least length of its repr, a container's items left out
  bool container = false;      // its repr is made of its items' reprs
  std::size_t count = 0;       // its size in units
  const char* unit = nullptr;  // singular, every unit's plural adding an s; null where no size is read
};

// The length of `type`'s name, read no further than one past the longest repr shown.
std::size_t nameLength(const PyTypeObject* type) { return strnlen(type->tp_name, kShortRepr + 1); }

// The length of the name that object's default repr and type's repr show for `type`: a heap
// type's module and qualified name, a static type's full name.
std::size_t qualifiedNameLength(PyTypeObject* type) {
  if (!PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE)) return nameLength(type);
  std::size_t length = PyUnicode_GET_LENGTH(reinterpret_cast<PyHeapTypeObject*>(type)->ht_qualname);
  PyObject* module = PyDict_GetItemString(type->tp_dict, "__module__");
  if (module != nullptr && PyUnicode_Check(module)) length += PyUnicode_GET_LENGTH(module);
  return length;
}

// The module's classes whose instances show their repr, each with the __repr__ it had then.
// Each __repr__ is held for the life of the process, so that no other object takes its address.
std::unordered_map<const PyTypeObject*, PyObject*>& shownReprs() {
  static auto* reprs = new std::unordered_map<const PyTypeObject*, PyObject*>;
  return *reprs;
}

bool hasShownRepr(PyTypeObject* type) {
  const auto found = shownReprs().find(type);
  return found != shownReprs().end() && PyDict_GetItemString(type->tp_dict, "__repr__") == found->second;
}

// NumPy's ndarray, or null while NumPy is not imported: no object is an array then, and a
// refusal does not import NumPy to tell.
PyTypeObject* ndarrayType() {
  static PyTypeObject* ndarray = nullptr;
  if (ndarray == nullptr) {
    const auto numpy = py::reinterpret_steal<py::object>(PyImport_GetModule(py::str("numpy").ptr()));
    if (!numpy) {
      if (PyErr_Occurred()) throw py::error_already_set();
      return nullptr;
    }
    ndarray = py::detail::npy_api::get().PyArray_Type_;
  }
  return ndarray;
}

// A buffer counted in items of its format (bytes where an item is one byte). Every item
// prints at least one character and an item of n bytes about n / 4; a repr is made only of
// bytes, bytearray, memoryview and NumPy's ndarray itself, never of object items.
Reading bufferReading(PyObject* o) {
  Py_buffer view;
  if (PyObject_GetBuffer(o, &view, PyBUF_RECORDS_RO) != 0) {
    clearException();
    return {};
  }
  const auto bytes = static_cast<std::size_t>(view.len);
  const std::size_t itemSize = view.itemsize > 0 ? static_cast<std::size_t>(view.itemsize) : 1;
  const bool objects = view.format != nullptr && std::strchr(view.format, 'O') != nullptr;
  PyBuffer_Release(&view);

  PyTypeObject* type = Py_TYPE(o);
  bool known = false;
  std::size_t frame = 0;  // what the repr shows besides the items
  if (PyBytes_Check(o)) {
    known = type->tp_repr == PyBytes_Type.tp_repr;
    frame = std::string_view("b''").size();
  } else if (PyByteArray_Check(o)) {
    known = type->tp_repr == PyByteArray_Type.tp_repr;
    frame = nameLength(type) + std::string_view("(b'')").size();
  } else if (PyMemoryView_Check(o)) {
    known = true;
  } else {
    known = type == ndarrayType();
    frame = std::string_view("array()").size();
  }
  const std::size_t items = bytes / itemSize;
  return {known && !objects, frame + items * std::max<std::size_t>(1, itemSize / 4), false, items,
          itemSize == 1 ? "byte" : "item"};
}

Reading readingOf(py::handle object) {
  PyObject* o = object.ptr();
  PyTypeObject* type = Py_TYPE(o);
  const auto keeps = [type](const PyTypeObject& base) { return type->tp_repr == base.tp_repr; };
  const auto size = [](Py_ssize_t n) { return static_cast<std::size_t>(n); };
  // "[a, b]" and "{k: v}": brackets and separators around the items
  const auto container = [&](bool known, Py_ssize_t items, std::size_t perItem) {
    return Reading{known, items == 0 ? 2 : perItem * size(items), true, size(items), "item"};
  };
  if (isUnmadeInstance(object)) return {};  // its repr would be refused, and describe it again
  if (o == Py_None || PyBool_Check(o)) return {true, 4};
  if (PyFloat_Check(o)) return {keeps(PyFloat_Type), 3};
  if (PyComplex_Check(o)) return {keeps(PyComplex_Type), 2};
  if (PyLong_Check(o)) {
    // a number of b bits has at least (b - 1) log10(2) + 1 decimal digits
    const std::size_t bits = _PyLong_NumBits(o);
    return {keeps(PyLong_Type), bits == 0 ? 1 : (bits - 1) * 30'102 / 100'000 + 1, false, bits, "bit"};
  }
  if (PyUnicode_Check(o)) {
    const std::size_t characters = size(PyUnicode_GET_LENGTH(o));
    return {keeps(PyUnicode_Type), characters + 2, false, characters, "character"};
  }
  if (PyList_Check(o)) return container(keeps(PyList_Type), PyList_GET_SIZE(o), 2);
  if (PyTuple_Check(o)) return container(keeps(PyTuple_Type), PyTuple_GET_SIZE(o), 2);
  if (PyDict_Check(o)) return container(keeps(PyDict_Type), PyDict_GET_SIZE(o), 4);
  if (PyAnySet_Check(o)) {
    // a set's repr lists it through its own iteration, and names any type but set
    Reading set = container(keeps(PySet_Type) && type->tp_iter == PySet_Type.tp_iter, PySet_GET_SIZE(o), 2);
    if (!PySet_CheckExact(o)) set.reprLength += nameLength(type) + 2;
    return set;
  }
  if (PyObject_CheckBuffer(o)) return bufferReading(o);
  if (PyType_Check(o)) {
    return {keeps(PyType_Type),
            std::string_view("<class ''>").size() + qualifiedNameLength(reinterpret_cast<PyTypeObject*>(o))};
  }
  if (type->tp_repr == PyBaseObject_Type.tp_repr) {
    return {true, std::string_view("< object at 0x0>").size() + qualifiedNameLength(type)};
  }
  return {hasShownRepr(type), 1};
}

// Calls `visit` with a strong reference to every item of a list, tuple, set or dict (keys and
// values), read through the concrete type as the type's repr reads them; stops at the first
// false.
template <class Visit>
bool everyItem(py::handle container, Visit&& visit) {
  PyObject* o = container.ptr();
  const auto held = [](PyObject* item) { return py::reinterpret_borrow<py::object>(item); };
  if (PyList_Check(o) || PyTuple_Check(o)) {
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
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    Py_hash_t hash = 0;
    while (_PySet_NextEntry(o, &position, &key, &hash)) {
      if (!visit(held(key))) return false;
    }
  }
  return true;
}

// Adds up, from readings alone, the least length that the repr of an argument reaches, its
// items' reprs included, and stops as soon as it passes kShortRepr: the look never goes past
// that many objects, whatever the nesting.
class ReprLength {
 public:
  // Whether the repr of `object`, read as `reading`, may be made and may still be short.
  bool add(py::handle object, const Reading& reading, int depth) {
    if (!reading.reprMayBeMade || !count(reading.reprLength)) return false;
    if (!reading.container) return true;
    if (reading.count > kShortContainer || depth >= kNestingLimit) return false;
    return everyItem(object, [&](py::handle item) { return add(item, readingOf(item), depth + 1); });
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

void showReprOf(PyTypeObject* cls) {
  PyObject* repr = PyDict_GetItemString(cls->tp_dict, "__repr__");
  if (repr == nullptr) return;  // its instances keep object's default repr
  Py_INCREF(repr);
  if (PyObject* replaced = std::exchange(shownReprs()[cls], repr)) Py_DECREF(replaced);
}

std::string utf8Of(py::handle text, std::size_t characters) {
  auto clipped = py::reinterpret_borrow<py::object>(text);
  if (static_cast<std::size_t>(PyUnicode_GET_LENGTH(text.ptr())) > characters) {
    clipped =
        py::reinterpret_steal<py::object>(PyUnicode_Substring(text.ptr(), 0, static_cast<Py_ssize_t>(characters)));
    if (!clipped) throw py::error_already_set();
  }
  const auto bytes =
      py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(clipped.ptr(), "utf-8", "backslashreplace"));
  if (!bytes) throw py::error_already_set();
  return {PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr()))};
}

std::string typeNameOf(py::handle object) {
  const char* name = Py_TYPE(object.ptr())->tp_name;
  std::size_t end = strnlen(name, kTypeNameLimit + 1);
  if (end > kTypeNameLimit) {
    end = kTypeNameLimit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;  // a continuation byte
  }
  return {name, end};
}

std::string describeArgument(py::handle argument) {
  const Reading reading = readingOf(argument);
  if (ReprLength().add(argument, reading, 0)) {
    if (auto text = reprOf(argument); !text) {
      return "<repr raised Error>";
    } else if (text->size() <= kShortRepr) {
      return *std::move(text);
    }
  }
  const std::string shown = "<" + typeNameOf(argument);
  if (reading.unit == nullptr) return shown + " object>";
  return shown + " of " + grouped(reading.count) + " " + reading.unit + (reading.count == 1 ? ">" : "s>");
}

}  // namespace pykeldrix
