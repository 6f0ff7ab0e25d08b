#pragma once

// The number line of a 1-D buffer, on which its 1-D queries answer: -inf, the populated
// bins below zero in ascending order, -0, +0, the populated bins from zero upward, +inf.
// NaN takes no part. Each place (item) holds its bounds, count and key; a special value has
// itself as both bounds and the key kSpecialKey. Counts through each item are summed in 64
// bits, so every answer is one binary search or a walk from either end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/BinTable.hpp"
#include "shared/ParsedBuffer.hpp"

namespace keldrix::query::detail {

inline constexpr std::uint32_t kSpecialKey = 0xFFFFFFFF;

struct LineItem {
  double lower = 0.0;
  double upper = 0.0;
  std::uint32_t count = 0;
  std::uint32_t key = kSpecialKey;

  bool isSpecial() const noexcept { return key == kSpecialKey; }
};

// The items of the four special values, in number-line order.
struct SpecialItems {
  std::size_t negInf;
  std::size_t negZero;
  std::size_t posZero;
  std::size_t posInf;
};

class NumberLine {
 public:
  // The line of a 1DxT, 1DxF or 1DxP buffer; none for any other configuration.
  static std::optional<NumberLine> of(const ParsedBuffer& parsed, const BinTable& table);

  std::size_t size() const noexcept { return items_.size(); }
  const LineItem& operator[](std::size_t item) const noexcept { return items_[item]; }
  const std::vector<LineItem>& items() const noexcept { return items_; }
  SpecialItems specials() const noexcept { return {0, negativeBins_ + 1, negativeBins_ + 2, items_.size() - 1}; }

  std::uint64_t total() const noexcept { return through_.back(); }
  // The counts of items 0 .. item.
  std::uint64_t through(std::size_t item) const noexcept { return through_[item]; }
  // The first item through which the count, as a double, reaches `target`; size() if none.
  std::size_t firstReaching(double target) const noexcept;

 private:
  NumberLine(std::vector<LineItem> items, std::size_t negativeBins);

  std::vector<LineItem> items_;
  std::vector<std::uint64_t> through_;
  std::size_t negativeBins_;
};

}  // namespace keldrix::query::detail
