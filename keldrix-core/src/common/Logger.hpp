#pragma once

// Logging of the core through the "keldrix-core" logger. The macros attach the caller's
// file, line and function to every record; the logging library itself stays out of the
// headers so that the builders compile quickly.

#include <cstdint>
#include <memory>
#include <string>

#include <fmt/core.h>

namespace spdlog {
class logger;
}

namespace keldrix::core {

// The "keldrix-core" logger, made on first use at level warn.
std::shared_ptr<spdlog::logger> logger();

namespace detail {

struct SourceLocation {
  const char* file;
  int line;
  const char* function;
};

bool errorsEnabled();
bool warningsEnabled();
void logError(const SourceLocation& where, const std::string& message);
void logWarning(const SourceLocation& where, const std::string& message);

// An input element as the logging library formats its own type (shortest round trip for
// floating point, decimal for integers).
std::string elementText(double value);
std::string elementText(float value);
std::string elementText(std::int32_t value);
std::string elementText(std::int64_t value);

}  // namespace detail
}  // namespace keldrix::core

// The source location of the code that expands it.
#define KELDRIX_HERE \
  ::keldrix::core::detail::SourceLocation { __FILE__, __LINE__, __FUNCTION__ }

#define KELDRIX_LOG_ERROR(...)                                                                               \
  do {                                                                                                      \
    if (::keldrix::core::detail::errorsEnabled()) {                                                         \
      ::keldrix::core::detail::logError(KELDRIX_HERE, ::fmt::format(__VA_ARGS__));                         \
    }                                                                                                       \
  } while (false)

#define KELDRIX_LOG_WARN(...)                                                                                \
  do {                                                                                                      \
    if (::keldrix::core::detail::warningsEnabled()) {                                                       \
      ::keldrix::core::detail::logWarning(KELDRIX_HERE, ::fmt::format(__VA_ARGS__));                       \
    }                                                                                                       \
  } while (false)
