#pragma once

// Logging of the queries through the "keldrix-query" logger.

#include <memory>

#include "logging/ComponentLogging.hpp"

namespace keldrix::query {

// The "keldrix-query" logger, made on first use at level warn and kept for the process.
std::shared_ptr<spdlog::logger> logger();

}  // namespace keldrix::query

#define KELDRIX_QUERY_LOG_ERROR(...) KELDRIX_LOG(::keldrix::query::logger, Error, __VA_ARGS__)
