#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "api/KeldrixGenerator.hpp"
#include "common/Config.hpp"

namespace keldrix::core::api {

using GeneratorFactory = std::function<std::unique_ptr<KeldrixGenerator>()>;

// Process-wide table of the configurations: wire byte -> parameters and generator factory.
// Static initializers fill it while the library loads; afterwards it is only read. The
// parameters are kept where lookupConfig reads them (common/Config).
class KeldrixGeneratorRegistry {
 public:
  static KeldrixGeneratorRegistry& instance();

  // Inserts or replaces the entry of the wire.
  void registerGenerator(common::ConfigWire wire, common::ConfigParams params, GeneratorFactory factory);

  // A new generator of the wire, empty when none is registered.
  std::unique_ptr<KeldrixGenerator> create(common::ConfigWire wire) const;

  std::optional<common::ConfigParams> lookupParams(std::uint8_t wire) const;

 private:
  KeldrixGeneratorRegistry() = default;

  std::array<GeneratorFactory, 256> factories_{};
};

template <class Generator>
GeneratorFactory makeGeneratorFactory() {
  return [] { return std::unique_ptr<KeldrixGenerator>(std::make_unique<Generator>()); };
}

// Registers a configuration's wire and parameters, taken from its shape, with its generator;
// returns true, so that a unit can register its configuration in a static initializer.
template <class Shape, class Generator>
bool registerConfiguration() {
  KeldrixGeneratorRegistry::instance().registerGenerator(Shape::kWire, Shape::kParams,
                                                         makeGeneratorFactory<Generator>());
  return true;
}

}  // namespace keldrix::core::api
