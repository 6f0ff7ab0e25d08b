#include "LiveInstances.hpp"

#include <unordered_map>

namespace py = pybind11;
using py::detail::function_call;
using py::detail::function_record;
using py::detail::instance;
using py::detail::type_info;

namespace pykeldrix {
namespace {

// A guarded overload: what the guard runs once the self is found live.
struct GuardedOverload {
  py::handle (*impl)(function_call&);  // the overload's own implementation
  const type_info* cls;                // the class its self must be a live instance of
};

// The guarded overloads by record, filled while the module initializes and read under the GIL.
std::unordered_map<const function_record*, GuardedOverload>& guardedOverloads() {
  static std::unordered_map<const function_record*, GuardedOverload> overloads;
  return overloads;
}

// Whether `self` is an instance of `cls` holding a value: pybind11 registers an instance's
// value when it is constructed or handed over from C++, never for `cls.__new__(cls)`.
bool isLiveInstance(py::handle self, const type_info& cls) {
  if (!self || !PyObject_TypeCheck(self.ptr(), cls.type)) return false;
  const auto valueAndHolder = reinterpret_cast<instance*>(self.ptr())->get_value_and_holder(&cls, false);
  return valueAndHolder && valueAndHolder.instance_registered();
}

// Runs in place of a guarded overload's implementation: declining a self that is not live
// sends the call on to the next overload before any argument is loaded.
py::handle runOnLiveSelf(function_call& call) {
  const GuardedOverload& overload = guardedOverloads().find(&call.func)->second;
  if (call.args.empty() || !isLiveInstance(call.args.front(), *overload.cls)) return PYBIND11_TRY_NEXT_OVERLOAD;
  return overload.impl(call);
}

// pybind11 allocates the value of an instance it loads that has none, through its class's
// operator new when the class has one: this one refuses instead, before any memory is read.
[[noreturn]] void* refuseUnmadeValue(std::size_t) {
  throw py::value_error("an instance whose __init__ never ran holds no value and cannot be used");
}

// object's own __class__, whose setter makes CPython's checks of an assignment: a class of the
// same instance layout, and neither class immutable.
PyObject* objectClass() {
  static PyObject* const descriptor = PyDict_GetItemString(PyBaseObject_Type.tp_dict, "__class__");
  return descriptor;
}

PyObject* classOf(PyObject* self, void*) { return Py_NewRef(reinterpret_cast<PyObject*>(Py_TYPE(self))); }

// The module's classes share one instance layout, which CPython's checks let pass between any
// two of them: the assignment is refused first where the two classes hold other C++ types.
int assignClass(PyObject* self, PyObject* cls, void*) {
  if (cls != nullptr && PyType_Check(cls)) {
    auto* to = reinterpret_cast<PyTypeObject*>(cls);
    bool sameValues = false;
    try {
      sameValues = py::detail::all_type_info(Py_TYPE(self)) == py::detail::all_type_info(to);
    } catch (py::error_already_set& error) {
      error.restore();
      return -1;
    }
    if (!sameValues) {
      PyErr_Format(PyExc_TypeError, "__class__ assignment: '%.200s' object layout differs from '%.200s'", to->tp_name,
                   Py_TYPE(self)->tp_name);
      return -1;
    }
  }
  return Py_TYPE(objectClass())->tp_descr_set(objectClass(), self, cls);
}

PyGetSetDef classMember = {"__class__", classOf, assignClass, "the object's class", nullptr};

}  // namespace

void guardSelf(function_record& overload) {
  if (overload.impl == runOnLiveSelf) return;
  const type_info* cls = py::detail::get_type_info(reinterpret_cast<PyTypeObject*>(overload.scope.ptr()));
  if (cls == nullptr) return;  // a method of a class that pybind11 did not make holds no value to guard
  guardedOverloads()[&overload] = {overload.impl, cls};
  overload.impl = runOnLiveSelf;
}

void guardInstances(PyTypeObject* cls) {
  type_info* info = py::detail::get_type_info(cls);
  if (info == nullptr) return;
  info->operator_new = refuseUnmadeValue;
  // set in the class's dict itself: setting it as an attribute would assign the class's own class
  const auto member = py::reinterpret_steal<py::object>(PyDescr_NewGetSet(cls, &classMember));
  if (!member || PyDict_SetItemString(cls->tp_dict, "__class__", member.ptr()) != 0) throw py::error_already_set();
  PyType_Modified(cls);
}

bool isUnmadeInstance(py::handle object) {
  auto* base = reinterpret_cast<PyTypeObject*>(py::detail::get_internals().instance_base);
  if (!PyObject_TypeCheck(object.ptr(), base)) return false;
  for (const auto& valueAndHolder : py::detail::values_and_holders(reinterpret_cast<instance*>(object.ptr()))) {
    if (!valueAndHolder.instance_registered()) return true;
  }
  return false;
}

}  // namespace pykeldrix
