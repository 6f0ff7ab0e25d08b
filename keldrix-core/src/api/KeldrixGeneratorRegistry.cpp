#include "api/KeldrixGeneratorRegistry.hpp"

#include "schema/trie1d/1DxF.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "schema/trie1d/1DxT.hpp"
#include "schema/trie2d/2DxF.hpp"
#include "schema/trie2d/2DxP.hpp"
#include "schema/trie3d/3DxF.hpp"
#include "schema/trie3d/3DxP.hpp"
#include "schema/trie4d/4DxF.hpp"
#include "schema/trie4d/4DxP.hpp"

namespace keldrix::core::api {

using common::ConfigParams;
using common::ConfigWire;

KeldrixGeneratorRegistry& KeldrixGeneratorRegistry::instance() {
  static KeldrixGeneratorRegistry registry;
  return registry;
}

void KeldrixGeneratorRegistry::registerGenerator(ConfigWire wire, ConfigParams params, GeneratorFactory factory) {
  const auto index = static_cast<std::uint8_t>(wire);
  params_[index] = params;
  factories_[index] = std::move(factory);
}

std::unique_ptr<KeldrixGenerator> KeldrixGeneratorRegistry::create(ConfigWire wire) const {
  const auto& factory = factories_[static_cast<std::uint8_t>(wire)];
  return factory ? factory() : nullptr;
}

std::optional<ConfigParams> KeldrixGeneratorRegistry::lookupParams(std::uint8_t wire) const { return params_[wire]; }

namespace {

// The nine public configurations; each compact Precise builder registers its own wire.
const bool kPublicConfigurationsRegistered = [] {
  auto& registry = KeldrixGeneratorRegistry::instance();
  const auto add = [&registry]<class Generator>(ConfigParams params) {
    registry.registerGenerator(params.wire, params, makeGeneratorFactory<Generator>());
  };
  add.operator()<schema::trie1d::Generator1DxT>({ConfigWire::Config_1D_Tiny, 1, 13, 8, 4, 7});
  add.operator()<schema::trie1d::Generator1DxF>({ConfigWire::Config_1D_Fast, 1, 16, 8, 4, 10});
  add.operator()<schema::trie1d::Generator1DxP>({ConfigWire::Config_1D_Precise, 1, 20, 8, 4, 14});
  add.operator()<schema::trie2d::Generator2DxF>({ConfigWire::Config_2D_Fast, 2, 10, 8, 3, 5});
  add.operator()<schema::trie2d::Generator2DxP>({ConfigWire::Config_2D_Precise, 2, 12, 10, 4, 6});
  add.operator()<schema::trie3d::Generator3DxF>({ConfigWire::Config_3D_Fast, 3, 10, 8, 3, 5});
  add.operator()<schema::trie3d::Generator3DxP>({ConfigWire::Config_3D_Precise, 3, 12, 10, 4, 6});
  add.operator()<schema::trie4d::Generator4DxF>({ConfigWire::Config_4D_Fast, 4, 10, 8, 3, 5});
  add.operator()<schema::trie4d::Generator4DxP>({ConfigWire::Config_4D_Precise, 4, 12, 10, 4, 6});
  return true;
}();

}  // namespace
}  // namespace keldrix::core::api
