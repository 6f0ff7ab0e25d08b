#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace keldrix::util::logging {

// Every console line: local time with milliseconds, logger name, coloured level, thread,
// source file:line, function, then the message after two blanks.
inline constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S.%e] [%n] [%^%l%$] [%t] [%@] [%!()]  %v";

// Makes a logger over the given sinks, registers it under its name (throws the library's
// "already exists" error for a taken name) and (re)starts the one-second background flusher.
std::shared_ptr<spdlog::logger> make_logger(const std::string& name,
                                            std::initializer_list<spdlog::sink_ptr> sinks,
                                            spdlog::level::level_enum level);

// Same, over a new colour console sink on standard output that uses kPattern.
std::shared_ptr<spdlog::logger> make_logger(const std::string& name, spdlog::level::level_enum level);

}  // namespace keldrix::util::logging
