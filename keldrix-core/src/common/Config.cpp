/*
 * Keeps one optional parameter record for each possible wire byte, and formats wire bytes as text.
 * Registering overwrites a slot, and lookup returns a copy of it.
 */
#include "common/Config.hpp"

#include <fmt/core.h>

#include <array>

namespace keldrix::core::common {
namespace {

std::array<std::optional<ConfigParams>, 256>& registeredParams() {
  // Built on the first call, so static initializers in other source files can register whatever
  // order they run in.
  static std::array<std::optional<ConfigParams>, 256> params{};
  return params;
}

}  // namespace

std::optional<ConfigParams> lookupConfig(ConfigWire wire) { return lookupConfig(static_cast<std::uint8_t>(wire)); }

std::optional<ConfigParams> lookupConfig(std::uint8_t wire) { return registeredParams()[wire]; }

void registerConfigParams(ConfigWire wire, ConfigParams params) {
  registeredParams()[static_cast<std::uint8_t>(wire)] = params;
}

std::string wireText(std::uint8_t wire) { return fmt::format("0x{:02x}", wire); }

std::string configName(ConfigWire wire) {
  const auto byte = static_cast<std::uint8_t>(wire);
  const unsigned dims = (byte >> 4) + 1u;
  const unsigned kind = byte & 0x0Fu;
  static constexpr const char* kOneDimensional[] = {"T", "F", "P"};
  static constexpr const char* kMultiDimensional[] = {"F", "P", "Pc"};
  // The range test guards the array index: 0x12 gives "2DxPc", 0x13 gives "2Dx?".
  const char* suffix = kind > 2 ? "?" : (dims == 1 ? kOneDimensional : kMultiDimensional)[kind];
  return fmt::format("{}Dx{}", dims, suffix);
}

}  // namespace keldrix::core::common
