#include "OverloadErrors.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "ArgumentDescriptions.hpp"
#include "LiveInstances.hpp"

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

constexpr std::size_t kArgumentsEnd = 1'800;  // no argument is added past this length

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

// The arguments of a refused call as its message lists them, up to kArgumentsEnd: an argument
// that does not fit ends the list with "...", and nothing is described after that.
class ArgumentList {
 public:
  explicit ArgumentList(std::string head) : message(std::move(head)) {}

  bool full() const { return isFull; }

  // Characters that may still be added.
  std::size_t room() const { return kArgumentsEnd - std::min(message.size(), kArgumentsEnd); }

  void add(const std::string& text) {
    if (isFull) return;
    if (!first) message += ", ";
    first = false;
    isFull = message.size() + text.size() > kArgumentsEnd;
    message += isFull ? "..." : text;
  }

  // Starts the keyword arguments, after the positional ones if any.
  void startKeywords() {
    message += first ? "kwargs: " : "; kwargs: ";
    first = true;
  }

  std::string& text() { return message; }

 private:
  std::string message;
  bool first = true;
  bool isFull = false;
};

// The catch-all of one function: its listing, and the default that marks a leading parameter
// that the call left out.
struct Refusal {
  std::string listing;
  bool constructor;  // the first argument is the instance being made, which is not shown
  py::object missing;

  [[noreturn]] void operator()(py::handle lead, OnConversion second, const py::args& rest,
                               const py::kwargs& kwargs) const {
    ArgumentList arguments(listing);
    std::size_t position = 0;
    const auto addPositional = [&](py::handle argument) {
      if (argument.is(missing) || (constructor && position++ == 0) || arguments.full()) return;
      arguments.add(describeArgument(argument));
    };
    addPositional(lead);
    addPositional(second.argument);
    for (std::size_t i = 0; i < rest.size() && !arguments.full(); ++i) addPositional(PyTuple_GET_ITEM(rest.ptr(), i));
    if (!kwargs.empty() && !arguments.full()) {
      arguments.startKeywords();
      // Every keyword adds at least three characters, so the walk ends with the message.
      // Each name and value is held while it is described.
      Py_ssize_t at = 0;
      PyObject* name = nullptr;
      PyObject* value = nullptr;
      while (!arguments.full() && PyDict_Next(kwargs.ptr(), &at, &name, &value)) {
        const auto heldName = py::reinterpret_borrow<py::object>(name);
        const auto heldValue = py::reinterpret_borrow<py::object>(value);
        // a name longer than the room is cut before it is encoded: it ends the list anyway
        const std::string shownName = utf8Of(heldName, arguments.room() + 1);
        arguments.add(shownName + "=" + (shownName.size() > arguments.room() ? "" : describeArgument(heldValue)));
      }
    }
    std::string& message = arguments.text();
    if (message.find("std::") != std::string::npos) message += kMissingHeaderNote;
    // set as a str object: a NUL in a repr cuts nothing short
    const auto text = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "backslashreplace"));
    if (text) PyErr_SetObject(PyExc_TypeError, text.ptr());
    throw py::error_already_set();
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

// A new object that no caller holds: the default that marks a catch-all's leading parameter
// as left out.
py::object missingArgument() { return py::handle(reinterpret_cast<PyObject*>(&PyBaseObject_Type))(); }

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
      if (head == nullptr || !seen.insert(head).second) return;
      for (function_record* overload = head; overload != nullptr; overload = overload->next) {
        if (overload->is_method && !overload->is_constructor) guardSelf(*overload);
      }
      if (!head->is_operator) appendRefusal(attribute, *head, missing);
    }
  }

  // Every function in the type's own dict (its __dict__ attribute is a read-only proxy of it);
  // then its instances are guarded, and refusals may show them by the repr they have now.
  void visitClass(PyTypeObject* type) {
    for (const auto [member, value] : py::reinterpret_borrow<py::dict>(type->tp_dict)) visit(value);
    guardInstances(type);
    showReprOf(type);
  }

 private:
  py::object missing;
  std::unordered_set<const function_record*> seen;
};

}  // namespace

void shortenOverloadErrors(py::module_& module) {
  FunctionWalk walk(missingArgument());
  const py::object name = module.attr("__name__");
  for (const auto [key, attribute] : py::reinterpret_borrow<py::dict>(PyModule_GetDict(module.ptr()))) {
    walk.visit(attribute);
    if (PyType_Check(attribute.ptr()) && name.equal(attribute.attr("__module__"))) {
      walk.visitClass(reinterpret_cast<PyTypeObject*>(attribute.ptr()));
    }
  }
}

void shortenClassOverloadErrors(py::handle cls) {
  FunctionWalk(missingArgument()).visitClass(reinterpret_cast<PyTypeObject*>(cls.ptr()));
}

}  // namespace pykeldrix
