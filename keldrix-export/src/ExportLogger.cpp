/*
 * Builds the logger on the first call and returns that same shared instance on later ones.
 */
#include "ExportLogger.hpp"

#include "logging/Logging.hpp"

namespace keldrix::xport {

std::shared_ptr<spdlog::logger> logger() {
  static const auto made = util::logging::make_logger("keldrix-export", spdlog::level::warn);
  return made;
}

}  // namespace keldrix::xport
