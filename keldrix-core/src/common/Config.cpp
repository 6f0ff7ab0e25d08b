#include "common/Config.hpp"

#include <fmt/core.h>

#include "api/KeldrixGeneratorRegistry.hpp"

namespace keldrix::core::common {

std::optional<ConfigParams> lookupConfig(ConfigWire wire) { return lookupConfig(static_cast<std::uint8_t>(wire)); }

std::optional<ConfigParams> lookupConfig(std::uint8_t wire) {
  return api::KeldrixGeneratorRegistry::instance().lookupParams(wire);
}

std::string wireText(std::uint8_t wire) { return fmt::format("0x{:02x}", wire); }

}  // namespace keldrix::core::common
