#include "GenerateFunctions.hpp"

#include <string>
#include <utility>
#include <vector>

#include "ArrayParameters.hpp"
#include "BufferBytes.hpp"
#include "common/FPHArray.hpp"
#include "schema/CompactConfigs.hpp"
#include "trie/ConfigTable.hpp"

namespace py = pybind11;

namespace pykeldrix {
namespace {

// Defines generate_<configuration> over the shape's build; only the 1-D docstrings end with
// a line feed.
template <class Shape, std::size_t... I>
void defineGenerateFunction(py::module_& module, std::index_sequence<I...>) {
  constexpr std::size_t count = sizeof...(I);
  const std::string configuration = keldrix::core::common::configName(Shape::kWire);
  const std::string doc = "Generate a " + std::to_string(count) + "-D histogram trie buffer for " + configuration +
                          " configuration." + (count == 1 ? "\n" : "");
  module.def(("generate_" + configuration).c_str(),
             [](PerArray<const FPHArray&, I>... arrays, bool default_mode) {
               return runBuild([&] { return keldrix::core::detail::ShapeBuild<Shape>::generate(default_mode, {arrays...}); });
             },
             py::arg(arrayParameterName(count, I))..., py::arg("default_mode") = true, doc.c_str());
}

}  // namespace

// Every readable configuration, and the compact ones of three and four dimensions (2DxPc is
// generated through the registry only), in wire order.
void registerGenerateFunctions(py::module_& module) {
  using namespace keldrix::core;
  const auto define = [&]<class Shape>() {
    defineGenerateFunction<Shape>(module, std::make_index_sequence<Shape::kDims>{});
  };
  detail::forEachConfigRow(detail::ReadableConfigs{}, [&]<class Shape>() {
    define.template operator()<Shape>();
    if constexpr (Shape::kWire == common::ConfigWire::Config_3D_Precise) {
      define.template operator()<internal::schema::trie3d::Trie3DxPc>();
    }
  });
  define.template operator()<internal::schema::trie4d::Trie4DxPc>();
}

}  // namespace pykeldrix
