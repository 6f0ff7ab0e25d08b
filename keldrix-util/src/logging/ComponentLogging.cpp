/*
 * Maps the severities onto spdlog levels and passes level checks and finished messages to
 * whichever logger the source function returns.
 */
#include "logging/ComponentLogging.hpp"

#include <spdlog/spdlog.h>

namespace keldrix::util::logging {
namespace {

spdlog::level::level_enum levelOf(Severity severity) {
  // Any severity other than Error is logged as a warning.
  return severity == Severity::Error ? spdlog::level::err : spdlog::level::warn;
}

}  // namespace

bool enabled(LoggerSource source, Severity severity) { return source()->should_log(levelOf(severity)); }

void logAt(LoggerSource source, Severity severity, const SourceLocation& where, const std::string& message) {
  source()->log(spdlog::source_loc{where.file, where.line, where.function}, levelOf(severity), message);
}

}  // namespace keldrix::util::logging
