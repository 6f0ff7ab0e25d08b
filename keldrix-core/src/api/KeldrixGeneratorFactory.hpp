#pragma once

#include <cstdint>
#include <memory>

#include "api/KeldrixGenerator.hpp"
#include "common/Config.hpp"

namespace keldrix::core::api {

enum class ConfigType : std::int32_t { XP = 0, XT = 1, XF = 2 };

struct KeldrixOptions {
  std::int32_t dimensions = 1;
  ConfigType type = ConfigType::XP;
  bool default_mode = true;
};

class KeldrixGeneratorFactory {
 public:
  // Throws std::invalid_argument when no generator is registered for the wire.
  static std::unique_ptr<KeldrixGenerator> create(common::ConfigWire wire);

  // The generator of the configuration that `dimensions` and `type` name; never a compact one.
  static std::unique_ptr<KeldrixGenerator> create(const KeldrixOptions& options);
};

}  // namespace keldrix::core::api
