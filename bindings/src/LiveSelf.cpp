#include "LiveSelf.hpp"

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

}  // namespace

void guardSelf(function_record& overload) {
  if (overload.impl == runOnLiveSelf) return;
  const type_info* cls = py::detail::get_type_info(reinterpret_cast<PyTypeObject*>(overload.scope.ptr()));
  if (cls == nullptr) return;  // a method of a class that pybind11 did not make holds no value to guard
  guardedOverloads()[&overload] = {overload.impl, cls};
  overload.impl = runOnLiveSelf;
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
