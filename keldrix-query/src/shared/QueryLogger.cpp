/*
 * A function-local static makes the logger once, even when several threads make the first call.
 */
#include "shared/QueryLogger.hpp"

#include <spdlog/spdlog.h>

#include "logging/Logging.hpp"

namespace keldrix::query {

std::shared_ptr<spdlog::logger> logger() {
  static const auto query = util::logging::make_logger("keldrix-query", spdlog::level::warn);
  return query;
}

}  // namespace keldrix::query
