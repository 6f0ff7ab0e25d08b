/*
 * Builds loggers and registers them by name; the overload without sinks supplies a coloured stdout
 * sink first.
 */
#include "logging/Logging.hpp"

#include <chrono>

#include <spdlog/sinks/ansicolor_sink.h>

namespace keldrix::util::logging {

std::shared_ptr<spdlog::logger> make_logger(const std::string& name,
                                            std::initializer_list<spdlog::sink_ptr> sinks,
                                            spdlog::level::level_enum level) {
  auto logger = std::make_shared<spdlog::logger>(name, sinks);
  logger->set_level(level);
  // Throws spdlog_ex if the name is still registered, so make each logger once.
  spdlog::register_logger(logger);
  spdlog::flush_every(std::chrono::seconds(1));
  return logger;
}

std::shared_ptr<spdlog::logger> make_logger(const std::string& name, spdlog::level::level_enum level) {
  auto sink = std::make_shared<spdlog::sinks::ansicolor_stdout_sink_mt>(spdlog::color_mode::automatic);
  // The sink filters too: lowering only the logger's level later prints nothing more.
  sink->set_level(level);
  sink->set_pattern(kPattern);
  return make_logger(name, {sink}, level);
}

}  // namespace keldrix::util::logging
