/*
 * Gives the core one shared logger and routes error logging and element formatting through it.
 */
#include "common/Logger.hpp"

#include <spdlog/spdlog.h>

#include "logging/Logging.hpp"

namespace keldrix::core {

std::shared_ptr<spdlog::logger> logger() {
  // The function-local static is built once, even when several threads make the first call
  // together; later calls only copy the shared pointer.
  static const auto core = util::logging::make_logger("keldrix-core", spdlog::level::warn);
  return core;
}

namespace detail {

bool errorsEnabled() { return util::logging::enabled(logger, util::logging::Severity::Error); }

void logError(const SourceLocation& where, const std::string& message) {
  util::logging::logAt(logger, util::logging::Severity::Error, where, message);
}

std::string elementText(double value) { return fmt::format("{}", value); }
std::string elementText(float value) { return fmt::format("{}", value); }
std::string elementText(std::int32_t value) { return fmt::format("{}", value); }
std::string elementText(std::int64_t value) { return fmt::format("{}", value); }

}  // namespace detail
}  // namespace keldrix::core
