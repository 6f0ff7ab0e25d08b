/*
 * Gives Python a generate function that takes its dimension count from the number of arrays
 * passed, plus the options class and enumeration that configure it. Registration goes from the
 * enumeration to the options class to the overloads, because pybind11 converts the default options
 * value to a Python object while an overload is being defined. A call turns its arrays into views,
 * copies the options and hands both to the generator factory.
 */
#include "GenerationOptions.hpp"

#include <pybind11/numpy.h>

#include <utility>
#include <vector>

#include "ArrayParameters.hpp"
#include "BufferBytes.hpp"
#include "InputArrays.hpp"
#include "api/KeldrixGeneratorFactory.hpp"

namespace py = pybind11;
namespace api = keldrix::core::api;

namespace pykeldrix {
namespace {

std::vector<char> generateWithOptions(const std::vector<const FPHArray*>& arrays, const api::KeldrixOptions& options) {
  return api::KeldrixGeneratorFactory::create(options)->generate(arrays, options.default_mode);
}

// The arrays are held by the call's arguments, so their views stay valid for the whole build.
template <std::size_t... I>
void defineGenerateOverload(py::module_& module, const char* doc, std::index_sequence<I...>) {
  constexpr std::size_t count = sizeof...(I);
  module.def(
      "generate",
      [](const PerArray<py::array, I>&... arrays, const api::KeldrixOptions& options) {
        // Works on a copy, since dimensions is overwritten next and the default options object is
        // shared between calls. The array count replaces the caller's value: generate(x, y,
        // options) with options.dimensions = 4 builds with 2.
        api::KeldrixOptions chosen = options;
        chosen.dimensions = static_cast<std::int32_t>(count);
        const std::array<FPHArray, count> views{numpyToFPHArray(arrays)...};
        // These point into views, so views must be declared first and stay in place until runBuild
        // returns.
        const std::vector<const FPHArray*> pointers{&views[I]...};
        return runBuild([&] { return generateWithOptions(pointers, chosen); });
      },
      py::arg(arrayParameterName(count, I))..., py::arg("options") = api::KeldrixOptions{}, doc);
}

}  // namespace

void registerGenerationOptions(py::module_& module) {
  py::enum_<api::ConfigType>(module, "ConfigType", "Keldrix generation config type")
      .value("XP", api::ConfigType::XP)
      .value("XF", api::ConfigType::XF)
      .value("XT", api::ConfigType::XT)
      .export_values();

  // `type` is read as a copy, so an object read earlier keeps its value after an assignment.
  py::class_<api::KeldrixOptions>(module, "KeldrixOptions", "Options for generating Keldrix buffers")
      .def(py::init<>())
      .def_readwrite("dimensions", &api::KeldrixOptions::dimensions, "Number of dimensions for the Keldrix buffer")
      .def_property(
          "type", [](const api::KeldrixOptions& options) { return options.type; },
          [](api::KeldrixOptions& options, api::ConfigType type) { options.type = type; },
          "Keldrix generation config type")
      .def_readwrite("default_mode", &api::KeldrixOptions::default_mode, "Whether to use default mode for generation");

  // With generate(x, y), the one-array overload fails to load y as KeldrixOptions, and pybind11
  // moves on to the two-array one.
  defineGenerateOverload(module, "Generate a 1-D Keldrix buffer directly from a NumPy array.",
                         std::make_index_sequence<1>{});
  defineGenerateOverload(module, "Generate a 2-D Keldrix buffer directly from two NumPy arrays.",
                         std::make_index_sequence<2>{});
  defineGenerateOverload(module, "Generate a 3-D Keldrix buffer directly from three NumPy arrays.",
                         std::make_index_sequence<3>{});
  defineGenerateOverload(module, "Generate a 4-D Keldrix buffer directly from four NumPy arrays.",
                         std::make_index_sequence<4>{});
}

}  // namespace pykeldrix
