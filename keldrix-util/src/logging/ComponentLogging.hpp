#pragma once

// Logging of a component through its own named logger. The macros attach the caller's file,
// line and function to every record and format the message only when the level is enabled;
// the logging library itself stays out of the headers so that users compile quickly.
//
// A component defines its logger as a function that makes it on first use, e.g.
//   std::shared_ptr<spdlog::logger> logger() {
//     static const auto made = make_logger("keldrix-query", spdlog::level::warn);
//     return made;
//   }
// and logs with KELDRIX_LOG(logger, Error, "...", args).

#include <memory>
#include <string>

#include <fmt/core.h>

namespace spdlog {
class logger;
}

namespace keldrix::util::logging {

using LoggerSource = std::shared_ptr<spdlog::logger> (*)();

enum class Severity { Warning, Error };

struct SourceLocation {
  const char* file;
  int line;
  const char* function;
};

bool enabled(LoggerSource source, Severity severity);
void logAt(LoggerSource source, Severity severity, const SourceLocation& where, const std::string& message);

}  // namespace keldrix::util::logging

// The source location of the code that expands it.
#define KELDRIX_HERE \
  ::keldrix::util::logging::SourceLocation { __FILE__, __LINE__, __FUNCTION__ }

// Logs at Warning or Error through the logger that `source` returns.
#define KELDRIX_LOG(source, severity, ...)                                                          \
  do {                                                                                             \
    if (::keldrix::util::logging::enabled(source, ::keldrix::util::logging::Severity::severity)) { \
      ::keldrix::util::logging::logAt(source, ::keldrix::util::logging::Severity::severity,        \
                                      KELDRIX_HERE, ::fmt::format(__VA_ARGS__));                   \
    }                                                                                              \
  } while (false)
