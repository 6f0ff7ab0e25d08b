// Entry point of the extension module pykeldrix: a version check, then multi-phase
// initialisation whose single execution step registers the module's attributes in order.

#include <pybind11/pybind11.h>

#include "BufferFiles.hpp"
#include "GenerateFunctions.hpp"
#include "GenerationOptions.hpp"
#include "InputArrays.hpp"
#include "InterpreterVersion.hpp"
#include "ReaderBindings.hpp"

namespace py = pybind11;

namespace {

constexpr const char* kCompiledVersion = PYBIND11_TOSTRING(PY_MAJOR_VERSION) "." PYBIND11_TOSTRING(PY_MINOR_VERSION);

int executeModule(PyObject* object) {
  try {
    auto module = py::reinterpret_borrow<py::module_>(object);
    pykeldrix::registerInputArrays(module);
    pykeldrix::registerGenerationOptions(module);
    pykeldrix::registerGenerateFunctions(module);
    pykeldrix::registerWrite(module);
    pykeldrix::registerReaderBindings(module);
    return 0;
  } catch (py::error_already_set& error) {
    py::raise_from(error, PyExc_ImportError, "initialization failed");
  } catch (const std::exception& error) {
    py::set_error(PyExc_ImportError, error.what());
  }
  return -1;
}

PyModuleDef_Slot moduleSlots[] = {{Py_mod_exec, reinterpret_cast<void*>(&executeModule)}, {0, nullptr}};

PyModuleDef moduleDefinition = {
    PyModuleDef_HEAD_INIT,
    "pykeldrix",
    nullptr,  // no docstring
    0,        // no per-module state
    nullptr,  // every function is added by the execution step
    moduleSlots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

extern "C" PYBIND11_EXPORT PyObject* PyInit_pykeldrix() {
  try {
    const char* runtime = Py_GetVersion();
    if (!pykeldrix::interpreterVersionMatches(kCompiledVersion, runtime)) {
      PyErr_SetString(PyExc_ImportError, pykeldrix::versionMismatchMessage(kCompiledVersion, runtime).c_str());
      return nullptr;
    }
    py::detail::ensure_internals();
    return PyModuleDef_Init(&moduleDefinition);
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_ImportError, error.what());
    return nullptr;
  }
}
