/*
 * Tests make_logger through the text its loggers really write, on captured standard output and on
 * a string stream, and through the spdlog registry. That registry is shared by the whole process,
 * so each test uses a logger name of its own.
 */
#include <gtest/gtest.h>

#include <regex>

#include <spdlog/sinks/ostream_sink.h>

#include "logging/Logging.hpp"

namespace {

using keldrix::util::logging::make_logger;

TEST(Logging, WritesErrorsInThePatternAndDropsInfo) {
  testing::internal::CaptureStdout();
  const auto logger = make_logger("keldrix-test-pattern", spdlog::level::warn);
  logger->info("not shown");
  // The macro passes on file, line and function, which the pattern prints; a plain logger->error
  // call would not supply them.
  SPDLOG_LOGGER_ERROR(logger, "value {}", 42);
  logger->flush();
  const std::string output = testing::internal::GetCapturedStdout();
  const std::regex line(
      R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[keldrix-test-pattern\] \[error\] \[\d+\] )"
      R"(\[keldrix-util/tests/LoggingTest\.cpp:\d+\] \[TestBody\(\)\]  value 42\n)");
  // regex_match must cover the whole output, so a leaked info line would fail too.
  EXPECT_TRUE(std::regex_match(output, line)) << output;
}

TEST(Logging, ANameIsRegisteredOnce) {
  const auto logger = make_logger("keldrix-test-once", spdlog::level::warn);
  EXPECT_EQ(spdlog::get("keldrix-test-once"), logger);
  try {
    make_logger("keldrix-test-once", spdlog::level::warn);
    FAIL();
  } catch (const spdlog::spdlog_ex& error) {
    EXPECT_STREQ(error.what(), "logger with name 'keldrix-test-once' already exists");
  }
}

TEST(Logging, LoggersTakeTheGivenSinksAndLevel) {
  std::ostringstream stream;
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
  sink->set_pattern("%l %v");
  const auto logger = make_logger("keldrix-test-sinks", {sink}, spdlog::level::err);
  logger->warn("dropped");
  logger->error("kept");
  // This holds only if make_logger leaves the sink's own pattern in place.
  EXPECT_EQ(stream.str(), "error kept\n");
  EXPECT_EQ(logger->level(), spdlog::level::err);
}

}  // namespace
