#include "GenerateFunctions.hpp"

#include <string>
#include <utility>
#include <vector>

#include "ArrayParameters.hpp"
#include "BufferBytes.hpp"
#include "common/FPHArray.hpp"
#include "schema/trie1d/1DxF.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "schema/trie1d/1DxT.hpp"
#include "schema/trie2d/2DxF.hpp"
#include "schema/trie2d/2DxP.hpp"
#include "schema/trie3d/3DxF.hpp"
#include "schema/trie3d/3DxP.hpp"
#include "schema/trie3d/3DxPc.hpp"
#include "schema/trie4d/4DxF.hpp"
#include "schema/trie4d/4DxP.hpp"
#include "schema/trie4d/4DxPc.hpp"

namespace py = pybind11;

namespace pykeldrix {
namespace {

template <std::size_t... I>
using Builder = std::vector<char> (*)(PerArray<const FPHArray&, I>..., bool);

// Defines generate_<configuration>; only the 1-D docstrings end with a line feed.
template <std::size_t... I>
void defineGenerateFunction(py::module_& module, const std::string& configuration, Builder<I...> build,
                            std::index_sequence<I...>) {
  constexpr std::size_t count = sizeof...(I);
  const std::string doc = "Generate a " + std::to_string(count) + "-D histogram trie buffer for " + configuration +
                          " configuration." + (count == 1 ? "\n" : "");
  module.def(("generate_" + configuration).c_str(),
             [build](PerArray<const FPHArray&, I>... arrays, bool default_mode) {
               return runBuild([&] { return build(arrays..., default_mode); });
             },
             py::arg(arrayParameterName(count, I))..., py::arg("default_mode") = true, doc.c_str());
}

template <std::size_t Count, class Build>
void defineGenerateFunction(py::module_& module, const std::string& configuration, Build build) {
  defineGenerateFunction(module, configuration, build, std::make_index_sequence<Count>{});
}

}  // namespace

void registerGenerateFunctions(py::module_& module) {
  defineGenerateFunction<1>(module, "1DxT", &generate_1DxT);
  defineGenerateFunction<1>(module, "1DxF", &generate_1DxF);
  defineGenerateFunction<1>(module, "1DxP", &generate_1DxP);
  defineGenerateFunction<2>(module, "2DxF", &generate_2DxF);
  defineGenerateFunction<2>(module, "2DxP", &generate_2DxP);
  defineGenerateFunction<3>(module, "3DxF", &generate_3DxF);
  defineGenerateFunction<3>(module, "3DxP", &generate_3DxP);
  defineGenerateFunction<3>(module, "3DxPc", &keldrix::core::internal::schema::trie3d::generate3DxPc);
  defineGenerateFunction<4>(module, "4DxF", &generate_4DxF);
  defineGenerateFunction<4>(module, "4DxP", &generate_4DxP);
  defineGenerateFunction<4>(module, "4DxPc", &keldrix::core::internal::schema::trie4d::generate_4DxPc);
}

}  // namespace pykeldrix
