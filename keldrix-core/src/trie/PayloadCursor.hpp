#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "common/Logger.hpp"

namespace keldrix::core::serdes {

// Read position in a buffer that knows how many bytes remain. It is the one place where a
// read is checked against the end of the buffer: a read of n bytes is refused, the position
// left where it was, when n exceeds what remains. The first failure reason is kept for the
// caller's error message.
class PayloadCursor {
 public:
  // An offset beyond the buffer leaves nothing to read.
  PayloadCursor(const std::vector<char>& buffer, std::size_t offset) : buffer_(buffer), offset_(offset) {}

  std::size_t offset() const noexcept { return offset_; }
  std::size_t remaining() const noexcept { return offset_ < buffer_.size() ? buffer_.size() - offset_ : 0; }
  bool atEnd() const noexcept { return remaining() == 0; }

  // The next n bytes, or nullptr when fewer remain (or the offset lies beyond the buffer);
  // peek leaves them, take consumes them.
  const unsigned char* peek(std::size_t n) const noexcept {
    // Compared by subtraction: n near SIZE_MAX cannot wrap past the end.
    if (offset_ > buffer_.size() || n > buffer_.size() - offset_) return nullptr;
    return reinterpret_cast<const unsigned char*>(buffer_.data()) + offset_;
  }
  const unsigned char* take(std::size_t n) noexcept {
    const unsigned char* at = peek(n);
    if (at != nullptr) offset_ += n;
    return at;
  }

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
