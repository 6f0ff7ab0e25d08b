#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "common/Logger.hpp"

namespace keldrix::core::serdes {

// Read position in a buffer that knows how many bytes remain. Every read checks its length
// against remaining() first, so no reader goes past the end. The first failure reason is
// kept for the caller's error message.
class PayloadCursor {
 public:
  PayloadCursor(const std::vector<char>& buffer, std::size_t offset) : buffer_(buffer), offset_(offset) {}

  std::size_t offset() const noexcept { return offset_; }
  std::size_t remaining() const noexcept { return offset_ < buffer_.size() ? buffer_.size() - offset_ : 0; }
  bool atEnd() const noexcept { return remaining() == 0; }

  // Preconditions: n <= remaining().
  const char* take(std::size_t n) noexcept {
    const char* at = buffer_.data() + offset_;
    offset_ += n;
    return at;
  }
  std::uint8_t takeByte() noexcept { return static_cast<std::uint8_t>(*take(1)); }

  void noteFailure(std::string reason) {
    if (failure_.empty()) failure_ = std::move(reason);
  }
  const std::string& failure() const noexcept { return failure_; }

 private:
  const std::vector<char>& buffer_;
  std::size_t offset_;
  std::string failure_;
};

}  // namespace keldrix::core::serdes

// Logs a read failure at the caller's source location and keeps its reason in the cursor.
#define KELDRIX_READ_FAIL(cursor, ...)                    \
  do {                                                    \
    auto keldrixReason_ = fmt::format(__VA_ARGS__);       \
    KELDRIX_LOG_ERROR("{}", keldrixReason_);              \
    (cursor).noteFailure(std::move(keldrixReason_));      \
  } while (false)
