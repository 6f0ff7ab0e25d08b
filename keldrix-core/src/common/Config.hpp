#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace keldrix::core::common {

// One byte naming a configuration; the high nibble is the number of dimensions minus one.
// The compact Precise configurations 0x12, 0x22 and 0x32 have no enumerator.
enum class ConfigWire : std::uint8_t {
  Config_1D_Tiny = 0x00,
  Config_1D_Fast = 0x01,
  Config_1D_Precise = 0x02,
  Config_2D_Fast = 0x10,
  Config_2D_Precise = 0x11,
  Config_3D_Fast = 0x20,
  Config_3D_Precise = 0x21,
  Config_4D_Fast = 0x30,
  Config_4D_Precise = 0x31,
};

inline constexpr ConfigWire kConfig2DPreciseCompact{0x12};
inline constexpr ConfigWire kConfig3DPreciseCompact{0x22};
inline constexpr ConfigWire kConfig4DPreciseCompact{0x32};

struct ConfigParams {
  ConfigWire wire;
  std::uint8_t dims;
  std::uint8_t bit_length;      // sign + below-one + m_width + precision_bits
  std::uint8_t node_width;
  std::uint8_t m_width;         // magnitude class bits of a key
  std::uint8_t precision_bits;  // precision bits of a key
};
static_assert(sizeof(ConfigParams) == 6);

// The registered parameters of a wire byte, empty when nothing is registered for it. The
// generator registry (api/KeldrixGeneratorRegistry) registers each configuration's parameters
// with its generator, in static initializers; afterwards they are only read.
std::optional<ConfigParams> lookupConfig(ConfigWire wire);
std::optional<ConfigParams> lookupConfig(std::uint8_t wire);

// Inserts or replaces the parameters of a wire.
void registerConfigParams(ConfigWire wire, ConfigParams params);

// "0x" followed by two lower-case hexadecimal digits.
std::string wireText(std::uint8_t wire);

// The short name of a configuration, its dimensions and kind: "1DxT", "1DxF", "1DxP" in one
// dimension, "2DxF", "2DxP", "2DxPc" ... in more.
std::string configName(ConfigWire wire);

}  // namespace keldrix::core::common
