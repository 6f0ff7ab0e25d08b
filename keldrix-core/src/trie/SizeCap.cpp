/*
 * Keeps a per-thread chain of watches and hands each size-cap stop to the innermost one, after
 * logging it if errors are enabled.
 */
#include "trie/SizeCap.hpp"

namespace keldrix::core {
namespace {
thread_local SizeCapWatch* tCurrentWatch = nullptr;
}

SizeCapWatch::SizeCapWatch() : outer_(tCurrentWatch) { tCurrentWatch = this; }

// Watches must end in reverse order of creation, on their own thread, or this restores a dangling
// pointer.
SizeCapWatch::~SizeCapWatch() { tCurrentWatch = outer_; }

void SizeCapWatch::notifyStop(std::int32_t row) noexcept {
  // Outer watches are not told, and a later stop replaces an earlier one.
  if (tCurrentWatch != nullptr) tCurrentWatch->stop_ = {true, row};
}

namespace detail {

void reportSizeCapStop(const SourceLocation& where, std::int32_t row, std::initializer_list<std::string> values) {
  if (errorsEnabled()) {
    logError(where, fmt::format("Trie size exceeded threshold limit of {}.", kTrieSizeCap));
    logError(where, fmt::format("Insertion process stopped at index {} of the input dataset.", row));
    std::string last;
    if (values.size() == 1) {
      last = "Last failed value: " + *values.begin();
    } else {
      last = "Last filed values ->";
      std::size_t dimension = 0;
      for (const auto& value : values) last += fmt::format(" @ {}: {}", dimension++, value);
    }
    logError(where, last);
  }
  // Outside the logging check, so a stop is recorded even with error logging off.
  SizeCapWatch::notifyStop(row);
}

}  // namespace detail
}  // namespace keldrix::core
