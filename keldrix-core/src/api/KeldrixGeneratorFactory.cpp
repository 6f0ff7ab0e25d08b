/*
 * Turns a wire or a set of options into a newly made generator. The options overload only picks a
 * wire and hands it to the wire overload, which asks the registry. A missing registration and an
 * unsupported option both throw std::invalid_argument, so callers need no null check.
 */
#include "api/KeldrixGeneratorFactory.hpp"

#include <stdexcept>
#include <string>

#include "api/KeldrixGeneratorRegistry.hpp"

namespace keldrix::core::api {

using common::ConfigWire;

std::unique_ptr<KeldrixGenerator> KeldrixGeneratorFactory::create(ConfigWire wire) {
  auto generator = KeldrixGeneratorRegistry::instance().create(wire);
  if (!generator) {
    throw std::invalid_argument("KeldrixGeneratorFactory: no generator registered for wire " +
                                common::wireText(static_cast<std::uint8_t>(wire)));
  }
  return generator;
}

std::unique_ptr<KeldrixGenerator> KeldrixGeneratorFactory::create(const KeldrixOptions& options) {
  static constexpr ConfigWire kPrecise[] = {ConfigWire::Config_1D_Precise, ConfigWire::Config_2D_Precise,
                                            ConfigWire::Config_3D_Precise, ConfigWire::Config_4D_Precise};
  static constexpr ConfigWire kFast[] = {ConfigWire::Config_1D_Fast, ConfigWire::Config_2D_Fast,
                                         ConfigWire::Config_3D_Fast, ConfigWire::Config_4D_Fast};
  const std::int32_t dims = options.dimensions;
  // Must precede the table lookups, which index with dims - 1: 0 would read before the first
  // entry, 5 past the last.
  if (dims < 1 || dims > 4) throw std::invalid_argument("Unsupported dimension or configuration");
  switch (options.type) {
    case ConfigType::XP: return create(kPrecise[dims - 1]);
    case ConfigType::XF: return create(kFast[dims - 1]);
    case ConfigType::XT:
      if (dims == 1) return create(ConfigWire::Config_1D_Tiny);
      // XT above one dimension leaves the switch for the throw below, as does a type outside the
      // enumerators.
      break;
  }
  throw std::invalid_argument("Unsupported configuration type for " + std::to_string(dims) + "D");
}

}  // namespace keldrix::core::api
