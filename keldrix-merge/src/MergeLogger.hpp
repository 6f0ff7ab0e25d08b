#pragma once

// Logging of the merge through the "keldrix-merge" logger.

#include <memory>

#include "logging/ComponentLogging.hpp"

namespace keldrix::merge {

// The "keldrix-merge" logger, made on first use at level warn.
std::shared_ptr<spdlog::logger> logger();

}  // namespace keldrix::merge

#define KELDRIX_MERGE_LOG_ERROR(...) KELDRIX_LOG(::keldrix::merge::logger, Error, __VA_ARGS__)
