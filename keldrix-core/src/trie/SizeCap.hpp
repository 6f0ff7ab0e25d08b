#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "common/Logger.hpp"

namespace keldrix::core {

// A build stops its row loop after the first row that takes its node bytes above 1 GiB and
// serializes the partial trie like a complete one.
inline constexpr std::uint64_t kTrieSizeCap = 0x40000000;

struct SizeCapStop {
  bool stopped = false;
  std::int32_t row = -1;  // the last row that was counted
};

// While alive, records whether a build on this thread stopped at the size cap and at which
// row, so that a caller (the Python layer) can tell a truncated build from a complete one.
class SizeCapWatch {
 public:
  SizeCapWatch();
  ~SizeCapWatch();
  SizeCapWatch(const SizeCapWatch&) = delete;
  SizeCapWatch& operator=(const SizeCapWatch&) = delete;

  const SizeCapStop& stop() const noexcept { return stop_; }

  // Called by a build that stops at the cap.
  static void notifyStop(std::int32_t row) noexcept;

 private:
  SizeCapStop stop_;
  SizeCapWatch* outer_;
};

}  // namespace keldrix::core

namespace keldrix::core::detail {

// Logs the three lines of a stop at the size cap: the cap, the row, and the row's values
// (as their element types print). One value is a 1-D build's.
void reportSizeCapStop(const SourceLocation& where, std::int32_t row, std::initializer_list<std::string> values);

}  // namespace keldrix::core::detail

// Reports a stop at the size cap from the row loop, with the loop's source location.
#define KELDRIX_REPORT_SIZE_CAP_STOP(row, ...) \
  ::keldrix::core::detail::reportSizeCapStop(KELDRIX_HERE, (row), {__VA_ARGS__})
