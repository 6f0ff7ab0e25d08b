/*
 * Keeps one generator factory per wire byte and forwards parameters to the common table. The
 * initializer at the end fills in the readable configurations before lookups can find them.
 */
#include "api/KeldrixGeneratorRegistry.hpp"

#include "trie/ConfigTable.hpp"

namespace keldrix::core::api {

using common::ConfigParams;
using common::ConfigWire;

// Built on first call, so static initializers in other units can register in whatever order they
// run.
KeldrixGeneratorRegistry& KeldrixGeneratorRegistry::instance() {
  static KeldrixGeneratorRegistry registry;
  return registry;
}

void KeldrixGeneratorRegistry::registerGenerator(ConfigWire wire, ConfigParams params, GeneratorFactory factory) {
  common::registerConfigParams(wire, params);
  factories_[static_cast<std::uint8_t>(wire)] = std::move(factory);
}

std::unique_ptr<KeldrixGenerator> KeldrixGeneratorRegistry::create(ConfigWire wire) const {
  // A byte index always fits the 256 slots; an unregistered one holds an empty function.
  const auto& factory = factories_[static_cast<std::uint8_t>(wire)];
  return factory ? factory() : nullptr;
}

std::optional<ConfigParams> KeldrixGeneratorRegistry::lookupParams(std::uint8_t wire) const {
  return common::lookupConfig(wire);
}

namespace {

// The nine readable configurations, in wire order; each compact Precise builder registers
// its own wire.
const bool kPublicConfigurationsRegistered = [] {
  core::detail::forEachConfigRow(core::detail::ReadableConfigs{}, []<class Shape>() {
    registerConfiguration<Shape, ShapeGenerator<Shape>>();
  });
  return true;
}();

}  // namespace
}  // namespace keldrix::core::api
