#include "common/Config.hpp"

#include <fmt/core.h>

namespace keldrix::core::common {

std::string wireText(std::uint8_t wire) { return fmt::format("0x{:02x}", wire); }

}  // namespace keldrix::core::common
