#pragma once

// Logging of the export through the "keldrix-export" logger.

#include <memory>

#include "logging/ComponentLogging.hpp"

namespace keldrix::xport {

// The "keldrix-export" logger, made on first use at level warn.
std::shared_ptr<spdlog::logger> logger();

}  // namespace keldrix::xport

// Logs at Warning or Error through the export logger, e.g. KELDRIX_EXPORT_LOG(Error, "...: {}", text).
#define KELDRIX_EXPORT_LOG(severity, ...) KELDRIX_LOG(::keldrix::xport::logger, severity, __VA_ARGS__)
