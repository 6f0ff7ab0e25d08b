#pragma once

// The number line of a 1-D buffer, on which its 1-D queries answer: -inf, the populated bins
// below zero in ascending order, -0, +0, the populated bins from zero upward, +inf. NaN takes
// no part.
//
// The line is laid out by leaves, not bins. The keys of one leaf of a 1-D trie hold one
// contiguous run of positions in the bin table (checked when the run table of a
// configuration is built), so a leaf is one entry of the line whose count its parent
// already holds; the line of a buffer is its leaves in table order, from a walk of the levels
// above them. An answer finds its entry by a binary search over the counts through the
// entries and reads that leaf's bins in table order, so no query sorts or visits every bin
// unless it lists them all. The line points into the tree it was made from.
//
// Keys that decode to one value (a few tiny values of 16 and 20 bits, counted under one key
// in default mode and another outside it) lie side by side in the table, within one leaf
// (checked with the leaf runs), and share one bin. The percentile and the CDF take them as
// one place with their counts summed; the listings show each key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/BinKeys.hpp"
#include "shared/BinTable.hpp"
#include "shared/ParsedBuffer.hpp"

namespace keldrix::query::detail {

using core::detail::kSpecialKey;

// A place on the line: a populated bin with its bounds, or a special value with itself as
// both bounds and the key kSpecialKey.
struct LineItem {
  double lower = 0.0;
  double upper = 0.0;
  std::uint32_t count = 0;
  std::uint32_t key = kSpecialKey;

  bool isSpecial() const noexcept { return key == kSpecialKey; }
};

class NumberLine {
 public:
  // The line of a 1DxT, 1DxF or 1DxP buffer; none for any other configuration.
  static std::optional<NumberLine> of(const ParsedBuffer& parsed, std::shared_ptr<const BinTable> table);

  std::uint64_t total() const noexcept { return through_.back(); }

  // -inf, -0, +0 and +inf with their counts, in that order.
  std::array<LineItem, 4> specials() const;

  // A place of the line where a count is reached: a special value (both bounds the value)
  // or the bin of one value with the counts of its keys.
  struct Reached {
    double lower = 0.0;
    double upper = 0.0;
    bool special = false;
    std::uint64_t count = 0;
    std::uint64_t before = 0;  // of the places before it
  };

  // The place through which the count, as a double, first reaches `target`; none when the
  // whole line stays below it.
  std::optional<Reached> firstReaching(double target) const;

  // The count of the places at or below x (not NaN) along the line: bins whose upper end
  // lies at or below x in full, and with `interpolate` the share below x of the bins that
  // hold it (none for a bin unbounded below).
  double countAtOrBelow(double x, bool interpolate) const;

  // Calls visit(item) for every place in ascending (descending) order, populated bins and
  // all four special values, until visit returns false.
  template <class Visit>
  void ascending(Visit&& visit) const;
  template <class Visit>
  void descending(Visit&& visit) const;

 private:
  // A leaf, or a special value when `counts` is null.
  struct Entry {
    std::uint32_t first = 0;  // table position of the leaf's first key
    const std::uint32_t* counts = nullptr;
    double special = 0.0;
  };

  NumberLine(std::shared_ptr<const BinTable> table, unsigned leafBits, std::vector<Entry> entries,
             std::vector<std::uint64_t> through);

  std::size_t leafSize() const noexcept { return std::size_t{1} << leafBits_; }
  std::uint64_t entryCount(std::size_t entry) const { return through_[entry] - (entry == 0 ? 0 : through_[entry - 1]); }
  LineItem item(std::size_t entry) const;
  LineItem binAt(std::uint32_t position, std::uint32_t count) const;
  std::uint32_t countAt(const Entry& leaf, std::uint32_t position) const;
  // The leaf entry that holds a table position, if the line has it.
  const Entry* leafHolding(std::uint32_t position) const;

  std::shared_ptr<const BinTable> table_;
  unsigned leafBits_;
  std::vector<Entry> entries_;
  std::vector<std::uint64_t> through_;  // the counts of entries 0 .. i
};

template <class Visit>
void NumberLine::ascending(Visit&& visit) const {
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    const Entry& entry = entries_[e];
    if (entry.counts == nullptr) {
      if (!visit(item(e))) return;
      continue;
    }
    for (std::uint32_t position = entry.first; position < entry.first + leafSize(); ++position) {
      const std::uint32_t count = countAt(entry, position);
      if (count != 0 && !visit(binAt(position, count))) return;
    }
  }
}

template <class Visit>
void NumberLine::descending(Visit&& visit) const {
  for (std::size_t e = entries_.size(); e-- > 0;) {
    const Entry& entry = entries_[e];
    if (entry.counts == nullptr) {
      if (!visit(item(e))) return;
      continue;
    }
    for (std::uint32_t position = entry.first + static_cast<std::uint32_t>(leafSize()); position-- > entry.first;) {
      const std::uint32_t count = countAt(entry, position);
      if (count != 0 && !visit(binAt(position, count))) return;
    }
  }
}

}  // namespace keldrix::query::detail
