#include "OverloadErrors.hpp"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace py = pybind11;
using py::detail::function_record;

namespace pykeldrix {

// The catch-all's second parameter: it loads only when conversions are allowed, so the
// catch-all declines every call in pybind11's first pass and is tried last in the second.
struct OnConversion {
  py::handle argument;
};

}  // namespace pykeldrix

namespace pybind11::detail {

template <>
struct type_caster<pykeldrix::OnConversion> {
  PYBIND11_TYPE_CASTER(pykeldrix::OnConversion, const_name("object"));

  bool load(handle source, bool convert) {
    value.argument = source;
    return convert;
  }
};

}  // namespace pybind11::detail

namespace pykeldrix {
namespace {

constexpr std::size_t kShortRepr = 100;       // the longest repr shown as it is
constexpr std::size_t kShortContainer = 10;   // items of a container whose repr may be made
constexpr std::size_t kShortIntBits = 333;    // a hundred decimal digits
constexpr int kNestingLimit = 3;              // containers within containers whose repr may be made
constexpr std::size_t kTypeNameLimit = 200;   // as Python's own messages clip a type's name
constexpr std::size_t kArgumentsEnd = 1'800;  // no argument is added past this length

// The size of an object whose repr grows with its contents, and the largest for which the
// repr is made at all.
struct Extent {
  std::size_t count;
  const char* unit;  // singular; every unit's plural adds an s
  std::size_t reprLimit;
  bool container;
};

std::optional<Extent> extentOf(py::handle object) {
  PyObject* o = object.ptr();
  const auto size = [](Py_ssize_t n) { return static_cast<std::size_t>(n); };
  if (PyUnicode_Check(o)) return Extent{size(PyUnicode_GET_LENGTH(o)), "character", kShortRepr, false};
  if (PyLong_Check(o)) return Extent{_PyLong_NumBits(o), "bit", kShortIntBits, false};
  if (PyList_Check(o)) return Extent{size(PyList_GET_SIZE(o)), "item", kShortContainer, true};
  if (PyTuple_Check(o)) return Extent{size(PyTuple_GET_SIZE(o)), "item", kShortContainer, true};
  if (PyDict_Check(o)) return Extent{size(PyDict_GET_SIZE(o)), "item", kShortContainer, true};
  if (PyAnySet_Check(o)) return Extent{size(PySet_GET_SIZE(o)), "item", kShortContainer, true};
  if (PyObject_CheckBuffer(o)) {
    // bytes, bytearray, memoryview, NumPy arrays and any other buffer, counted in items of
    // its format (bytes where an item is one byte)
    Py_buffer view;
    if (PyObject_GetBuffer(o, &view, PyBUF_RECORDS_RO) != 0) {
      PyErr_Clear();
      return std::nullopt;
    }
    const std::size_t itemSize = view.itemsize > 0 ? size(view.itemsize) : 1;
    const Extent extent{size(view.len) / itemSize, itemSize == 1 ? "byte" : "item", kShortRepr, false};
    PyBuffer_Release(&view);
    return extent;
  }
  return std::nullopt;
}

bool reprIsSmall(py::handle object, int depth);

// Whether every item of a container (keys and values of a dict) has a small repr; false too
// when a subclass's own iteration raises.
bool itemsAreSmall(py::handle container, int depth) {
  if (PyDict_Check(container.ptr())) {
    for (const auto item : py::reinterpret_borrow<py::dict>(container)) {
      if (!reprIsSmall(item.first, depth) || !reprIsSmall(item.second, depth)) return false;
    }
    return true;
  }
  try {
    for (const auto item : container) {
      if (!reprIsSmall(item, depth)) return false;
    }
  } catch (const py::error_already_set&) {
    return false;
  }
  return true;
}

// Whether the repr of `object` is cheap to make: small sized objects, and containers of such.
bool reprIsSmall(py::handle object, int depth) {
  const auto extent = extentOf(object);
  if (!extent) return true;
  if (extent->count > extent->reprLimit) return false;
  return !extent->container || (depth < kNestingLimit && itemsAreSmall(object, depth + 1));
}

std::string typeName(py::handle object) {
  return std::string(Py_TYPE(object.ptr())->tp_name).substr(0, kTypeNameLimit);
}

std::string grouped(std::size_t count) {
  std::string digits = std::to_string(count);
  for (auto at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::optional<std::string> reprOf(py::handle object) {
  try {
    return py::repr(object).cast<std::string>();
  } catch (const py::error_already_set&) {
    return std::nullopt;
  }
}

// The lines of pybind11's message up to the arguments: the name, then every overload's
// signature (a constructor's written as the class called with its parameters).
std::string listingOf(const function_record& head) {
  std::string text = std::string(head.name) + "(): incompatible " +
                     (head.is_constructor ? "constructor" : "function") +
                     " arguments. The following argument types are supported:\n";
  int index = 0;
  for (const function_record* overload = &head; overload != nullptr; overload = overload->next) {
    text += "    " + std::to_string(++index) + ". ";
    const std::string_view signature = overload->signature;
    // `(self: Class, a, b) -> None` is shown as `Class(a, b)`
    const std::size_t start = signature.find('(') + 7;  // past "(self: "
    std::size_t end = signature.find(", ");
    std::size_t next = end + 2;
    if (end >= signature.size()) next = end = signature.find(')');
    if (head.is_constructor && start < signature.size() && start < end && next < signature.size()) {
      text.append(signature.substr(start, end - start)).append("(");
      text.append(signature.substr(next, signature.rfind(" -> ") - next));
    } else {
      text.append(signature);
    }
    text += '\n';
  }
  return text + "\nInvoked with: ";
}

// pybind11's note for a signature or an argument that shows a C++ type.
constexpr const char* kMissingHeaderNote =
    "\n\n"
    "Did you forget to `#include <pybind11/stl.h>`? Or <pybind11/complex.h>,\n"
    "<pybind11/functional.h>, <pybind11/chrono.h>, etc. Some automatic\n"
    "conversions are optional and require extra headers to be included\n"
    "when compiling your pybind11 module.";

// The catch-all of one function: its listing, and the default that marks a leading parameter
// that the call left out.
struct Refusal {
  std::string listing;
  bool constructor;  // the first argument is the instance being made, which is not shown
  py::object missing;

  [[noreturn]] void operator()(py::handle lead, OnConversion second, const py::args& rest,
                               const py::kwargs& kwargs) const {
    std::string message = listing;
    bool first = true;
    bool full = false;
    const auto add = [&](const std::string& text) {
      if (full) return;
      if (!first) message += ", ";
      first = false;
      full = message.size() + text.size() > kArgumentsEnd;
      message += full ? "..." : text;
    };
    std::size_t position = 0;
    const auto addPositional = [&](py::handle argument) {
      if (!argument.is(missing) && !(constructor && position++ == 0)) add(describeArgument(argument));
    };
    addPositional(lead);
    addPositional(second.argument);
    for (const auto argument : rest) addPositional(argument);
    if (!kwargs.empty() && !full) {
      message += first ? "kwargs: " : "; kwargs: ";
      first = true;
      for (const auto [name, value] : kwargs) add(py::str(name).cast<std::string>() + "=" + describeArgument(value));
    }
    if (message.find("std::") != std::string::npos) message += kMissingHeaderNote;
    throw py::type_error(message);
  }
};

// A parameter of the catch-all: no name, so no keyword is ever taken for it, and `missing`
// as its default.
py::arg_v unnamedParameter(const py::object& missing) { return {static_cast<const char*>(nullptr), missing}; }

// Gives the chain of `function` the catch-all, last, and puts back the docstring that
// pybind11 rewrites for the whole chain. The catch-all has no name of its own: its message
// takes the function's name from the chain, and one named __init__ would count as a
// constructor of the deprecated placement-new kind.
void appendRefusal(py::handle function, function_record& head, const py::object& missing) {
  auto* method = reinterpret_cast<PyCFunctionObject*>(function.ptr())->m_ml;
  const std::optional<std::string> doc = method->ml_doc ? std::optional<std::string>(method->ml_doc) : std::nullopt;
  const Refusal refusal{listingOf(head), head.is_constructor, missing};
  if (head.is_method) {
    py::cpp_function(refusal, py::is_method(head.scope), py::sibling(function),
                     unnamedParameter(missing));
    // pybind11 gives a method's first parameter the name self and no default: the catch-all
    // also takes an unbound method called without one, with None, or with self= as a keyword.
    function_record* last = &head;
    while (last->next != nullptr) last = last->next;
    auto& self = last->args.front();
    std::free(const_cast<char*>(self.name));
    self.name = nullptr;
    self.value = missing.inc_ref();
    self.none = true;
  } else {
    py::cpp_function(refusal, py::scope(head.scope), py::sibling(function),
                     unnamedParameter(missing), unnamedParameter(missing));
  }
  std::free(const_cast<char*>(method->ml_doc));
  method->ml_doc = doc ? strdup(doc->c_str()) : nullptr;
}

// Finds the pybind11 functions among a module's or a class's attributes.
class FunctionWalk {
 public:
  explicit FunctionWalk(py::object missing) : missing(std::move(missing)) {}

  void visit(py::handle attribute) {
    PyObject* object = attribute.ptr();
    if (PyInstanceMethod_Check(object)) {
      visit(PyInstanceMethod_GET_FUNCTION(object));
    } else if (PyObject_TypeCheck(object, &PyStaticMethod_Type)) {
      visit(attribute.attr("__func__"));
    } else if (PyObject_TypeCheck(object, &PyProperty_Type)) {
      for (const char* accessor : {"fget", "fset", "fdel"}) visit(attribute.attr(accessor));
    } else if (PyCFunction_Check(object)) {
      function_record* head = py::detail::function_record_ptr_from_PyObject(PyCFunction_GET_SELF(object));
      if (head != nullptr && !head->is_operator && seen.insert(head).second) appendRefusal(attribute, *head, missing);
    }
  }

 private:
  py::object missing;
  std::unordered_set<const function_record*> seen;
};

}  // namespace

std::string describeArgument(py::handle argument) {
  if (reprIsSmall(argument, 0)) {
    if (auto text = reprOf(argument); !text) {
      return "<repr raised Error>";
    } else if (text->size() <= kShortRepr) {
      return *std::move(text);
    }
  }
  const auto extent = extentOf(argument);
  if (!extent) return "<" + typeName(argument) + " object>";
  return "<" + typeName(argument) + " of " + grouped(extent->count) + " " + extent->unit +
         (extent->count == 1 ? ">" : "s>");
}

void shortenOverloadErrors(py::module_& module) {
  FunctionWalk walk(py::module_::import("builtins").attr("object")());
  const py::object name = module.attr("__name__");
  for (const auto [key, attribute] : py::reinterpret_borrow<py::dict>(PyModule_GetDict(module.ptr()))) {
    walk.visit(attribute);
    if (PyType_Check(attribute.ptr()) && name.equal(attribute.attr("__module__"))) {
      // the type's own dict: its __dict__ attribute is a read-only proxy of it
      const auto members = py::reinterpret_borrow<py::dict>(reinterpret_cast<PyTypeObject*>(attribute.ptr())->tp_dict);
      for (const auto [member, value] : members) walk.visit(value);
    }
  }
}

}  // namespace pykeldrix
