// Entry point of the extension module pykeldrix: a version check, then multi-phase
// initialisation whose single execution step registers the module's attributes in order.
// Each class is registered before the first signature that names it, so signatures show
// Python class names; only MinMax comes before its result list, and its properties' signatures
// name the C++ vector. Besides calling the registrations of each family, the execution step
// itself defines the MinMax and grid result records, the grid enumerations' members and the
// merge functions.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <vector>

#include "BoundingBoxBindings.hpp"
#include "BufferBytes.hpp"
#include "BufferFiles.hpp"
#include "DistributionBindings.hpp"
#include "ExportBindings.hpp"
#include "GenerateFunctions.hpp"
#include "GenerationOptions.hpp"
#include "GridBindings.hpp"
#include "InputArrays.hpp"
#include "InterpreterVersion.hpp"
#include "KeldrixMerge.hpp"
#include "MinMaxBindings.hpp"
#include "OverloadErrors.hpp"
#include "PathArguments.hpp"
#include "ReaderBindings.hpp"
#include "TopKBindings.hpp"
#include "grid/GridRecords.hpp"
#include "io/FilePath.hpp"
#include "minmax/MinMax.hpp"

namespace py = pybind11;
using keldrix::query::grid::GridCell;
using keldrix::query::grid::GridInterval;
using keldrix::query::grid::GridResult;
using keldrix::query::grid::GridScaling;
using keldrix::query::grid::IntervalKind;
using keldrix::query::minmax::MinMaxResult;

namespace {

// Holds major and minor only, such as "3.10" from 3 and 10, so another patch release of the same
// minor version still passes the check. The macro expands its argument before quoting it, and the
// adjacent literals join into one string.
constexpr const char* kCompiledVersion = PYBIND11_TOSTRING(PY_MAJOR_VERSION) "." PYBIND11_TOSTRING(PY_MINOR_VERSION);

// No constructor is bound, so Python code can receive these records but not create them.
void defineMinMaxResult(py::module_& module) {
  py::class_<MinMaxResult>(module, "MinMaxResult")
      .def_property_readonly("lower_bound", &MinMaxResult::getLowerBound)
      .def_property_readonly("upper_bound", &MinMaxResult::getUpperBound)
      .def_property_readonly("bin_count", &MinMaxResult::getBinCount);
}

// The grid results are immutable from Python: a list-valued property gives intervals that
// refer into the record read and keep its Python object alive; `kind` is read as a copy.
void defineGridResults(py::module_& module) {
  // IntervalKind has to be registered before this, or the signature of kind would show the C++
  // type name.
  py::class_<GridInterval>(module, "GridInterval", R"(
    One partition on one axis of a grid result. Bounds use the
    histogram's native inclusivity: positive bins are lower-inclusive
    ([lower, upper)), negative bins are upper-inclusive ((lower, upper]).
    is_edge marks a single bin that straddles the requested min or max.
    )")
      .def_property_readonly("kind", [](const GridInterval& interval) { return interval.kind; })
      .def_readonly("lower", &GridInterval::lower)
      .def_readonly("upper", &GridInterval::upper)
      .def_readonly("lower_inclusive", &GridInterval::lower_inclusive)
      .def_readonly("upper_inclusive", &GridInterval::upper_inclusive)
      .def_readonly("is_edge", &GridInterval::is_edge);

  py::class_<GridCell>(module, "GridCell", R"(
    One materialized grid cell: one GridInterval per dimension plus its
    count.
    )")
      .def_readonly("bounds", &GridCell::bounds)
      .def_readonly("count", &GridCell::count);

  // In row-major order the last axis varies fastest: with 2 and 3 partitions, counts has 6 entries
  // and cell (1, 2) is at 1 * 3 + 2 = 5. The list properties are converted on each read, so a loop
  // should read counts once and index the result.
  py::class_<GridResult>(module, "GridResult", R"(
    Result of a grid query: per-axis partitions and a flat, row-major
    (mixed-radix) array of cell counts. counts size equals the product
    of the per-axis partition counts.
    )")
      .def_readonly("dims", &GridResult::dims)
      .def_readonly("axis_intervals", &GridResult::axis_intervals)
      .def_readonly("counts", &GridResult::counts)
      .def("shape", &GridResult::shape, "Number of partitions on each axis.")
      .def("materialize_rows", &GridResult::materializeRows,
           "Expand the flat count array into one GridCell per cell (including empty cells).");
}

void defineMergeFunctions(py::module_& module) {
  module.def(
      "merge_keldrix",
      [](const py::bytes& buffer1, const py::bytes& buffer2) {
        const std::vector<char> merged =
            keldrix::merge::mergeKeldrix(pykeldrix::bytesToVector(buffer1), pykeldrix::bytesToVector(buffer2));
        // Built from pointer and length, so zero bytes in the merged buffer do not cut it short.
        // The bytes object gets its own copy before merged is destroyed.
        return py::bytes(merged.data(), merged.size());
      },
      py::arg("buffer1"), py::arg("buffer2"), R"(
      Merge two Keldrix histogram buffers of identical configuration into one.

      Bin counts and special-value counters (inf, -inf, NaN, signed zero) are
      summed. The result is identical to generating a single histogram over the
      concatenated input data.

      Args:
        buffer1 (bytes): A serialized Keldrix histogram buffer.
        buffer2 (bytes): A second buffer with the SAME configuration
          (dimensionality + schema) as buffer1.

      Returns:
        bytes: The merged histogram buffer.

      Raises:
        RuntimeError: if either buffer is malformed or the two buffers have
          mismatched configurations.
      )");
  module.def(
      "merge_keldrix_to_file",
      [](const py::bytes& buffer1, const py::bytes& buffer2, const pykeldrix::OutputPath& output_path) {
        // Checked before the buffers are copied or merged, so a refused path costs no such work.
        // File functions that take C strings stop at the first NUL byte and would open a shorter
        // name than the one given.
        keldrix::core::io::requirePathWithoutNul(output_path.path);
        keldrix::merge::mergeKeldrix(pykeldrix::bytesToVector(buffer1), pykeldrix::bytesToVector(buffer2),
                                     output_path.path);
      },
      py::arg("buffer1"), py::arg("buffer2"), py::arg("output_path"), R"(
      Merge two Keldrix histogram buffers and write the result to a file.

      Args:
        buffer1 (bytes): A serialized Keldrix histogram buffer.
        buffer2 (bytes): A second buffer with the SAME configuration as
          buffer1.
        output_path (str): Filesystem path to write the merged buffer to.

      Raises:
        RuntimeError: if either buffer is malformed, the configurations
          mismatch, or the file cannot be written.
      )");
}

// Runs after the import system has created the module object. C++ exceptions must not reach the C
// caller, so both handlers set an ImportError, and the -1 tells CPython to look for it.
int executeModule(PyObject* object) {
  try {
    // The import system owns this reference, so it is borrowed, not stolen.
    auto module = py::reinterpret_borrow<py::module_>(object);
    pykeldrix::registerInputArrays(module);
    pykeldrix::registerGenerationOptions(module);
    pykeldrix::registerGenerateFunctions(module);
    pykeldrix::registerWrite(module);
    pykeldrix::registerReaderBindings(module);
    // Record first, then its list class, then the query, so that later signatures can name the
    // earlier classes.
    pykeldrix::registerTopKResult(module);
    pykeldrix::registerTopKResultVector(module, "TopKResultVector");
    pykeldrix::registerTopK(module);
    pykeldrix::registerMinMax(module);
    defineMinMaxResult(module);
    pykeldrix::registerMinMaxResultVector(module, "MinMaxResultVector");
    pykeldrix::registerBoundingBoxCoordinate2D(module);
    pykeldrix::registerBoundingBoxBinIndices2D(module);
    pykeldrix::registerBoundingBoxCoordinate3D(module);
    pykeldrix::registerBoundingBoxBinIndices3D(module);
    pykeldrix::registerBoundingBox(module);
    pykeldrix::registerPercentile(module);
    pykeldrix::registerCDF(module);
    // Members are added before registerGridAxisSpec, whose default argument is Linear. The export
    // also places them in the module itself, as pykeldrix.Linear.
    pykeldrix::registerGridScaling(module)
        .value("Linear", GridScaling::Linear)
        .value("Multiplicative", GridScaling::Multiplicative)
        .export_values();
    pykeldrix::registerIntervalKind(module)
        .value("Finite", IntervalKind::Finite)
        .value("NegInf", IntervalKind::NegInf)
        .value("PosInf", IntervalKind::PosInf)
        .export_values();
    pykeldrix::registerGridAxisSpec(module);
    // Needs IntervalKind from above and comes before GridQuery, whose get_grid signature names
    // GridResult.
    defineGridResults(module);
    pykeldrix::registerGridQuery(module);
    defineMergeFunctions(module);
    pykeldrix::registerExportBindings(module);
    // Comes last so that it receives the module with the functions and classes above already
    // registered.
    pykeldrix::shortenOverloadErrors(module);
    return 0;
  } catch (py::error_already_set& error) {
    // This handler precedes the std::exception one because error_already_set derives from that
    // class. The original Python exception stays attached as the cause of the ImportError.
    py::raise_from(error, PyExc_ImportError, "initialization failed");
  } catch (const std::exception& error) {
    py::set_error(PyExc_ImportError, error.what());
  }
  return -1;
}

// The zero entry ends the list; CPython reads slots until it meets it.
PyModuleDef_Slot moduleSlots[] = {{Py_mod_exec, reinterpret_cast<void*>(&executeModule)}, {0, nullptr}};

// Must have static lifetime, since PyModuleDef_Init returns this object and the import system uses
// it after PyInit_pykeldrix returns. Multi-phase initialisation requires a state size that is not
// negative, hence 0 and not -1.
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

// The name must be PyInit_ followed by the module name for the import system to find it. It
// returns the definition, not a finished module; CPython then creates the module and runs
// executeModule through the slot.
extern "C" PYBIND11_EXPORT PyObject* PyInit_pykeldrix() {
  try {
    const char* runtime = Py_GetVersion();
    // Compared before pybind11's internals are set up, so a mismatch ends in a clear ImportError.
    // With "3.10" compiled in, "3.11.4 (main, ...)" is refused.
    if (!pykeldrix::interpreterVersionMatches(kCompiledVersion, runtime)) {
      PyErr_SetString(PyExc_ImportError, pykeldrix::versionMismatchMessage(kCompiledVersion, runtime).c_str());
      return nullptr;
    }
    // Sets up pybind11's shared internals before the first class is registered.
    PYBIND11_ENSURE_INTERNALS_READY
    return PyModuleDef_Init(&moduleDefinition);
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_ImportError, error.what());
    return nullptr;
  }
}
