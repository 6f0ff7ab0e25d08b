#pragma once

// Logging of the core through the "keldrix-core" logger.

#include <cstdint>
#include <memory>
#include <string>

#include "logging/ComponentLogging.hpp"

namespace keldrix::core {

// The "keldrix-core" logger, made on first use at level warn.
std::shared_ptr<spdlog::logger> logger();

namespace detail {

using util::logging::SourceLocation;

bool errorsEnabled();
void logError(const SourceLocation& where, const std::string& message);

// An input element as the logging library formats its own type (shortest round trip for
// floating point, decimal for integers).
std::string elementText(double value);
std::string elementText(float value);
std::string elementText(std::int32_t value);
std::string elementText(std::int64_t value);

}  // namespace detail
}  // namespace keldrix::core

#define KELDRIX_LOG_ERROR(...) KELDRIX_LOG(::keldrix::core::logger, Error, __VA_ARGS__)
