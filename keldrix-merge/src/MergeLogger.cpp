/*
 * Keeps the logger in a function-local static, so concurrent first calls build it only once.
 */
#include "MergeLogger.hpp"

#include <spdlog/spdlog.h>

#include "logging/Logging.hpp"

namespace keldrix::merge {

std::shared_ptr<spdlog::logger> logger() {
  static const auto merge = util::logging::make_logger("keldrix-merge", spdlog::level::warn);
  return merge;
}

}  // namespace keldrix::merge
