#pragma once

// The bin table of one bit length as the queries expose it: every key with its decoded
// value, sorted by value. A position in this order is a bin index. The table itself is
// shared by every Histogram of the same bit length (see BinTable).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "shared/BinTable.hpp"

namespace keldrix::query::meta {

class HistogramMetadata {
 public:
  HistogramMetadata() = default;
  explicit HistogramMetadata(std::uint64_t internalRepresentation) : internalRepresentation(internalRepresentation) {}

  std::uint64_t getInternalRepresentation() const { return internalRepresentation; }
  void setInternalRepresentation(std::uint64_t value) { internalRepresentation = value; }

 private:
  std::uint64_t internalRepresentation = 0;
};

class Histogram {
 public:
  explicit Histogram(unsigned long bitLength);

  // The first position whose value is not less than `value`; getBinCount() when none is.
  std::size_t getBinIndex(double value) const;
  std::uint64_t getBinCount() const;
  // A copy of the whole table: (value, key) by position.
  std::vector<std::pair<double, HistogramMetadata>> getBins() const;
  // The key at a position; std::out_of_range "Index out of bounds" past the table.
  std::uint64_t getInternalRepresentation(unsigned long position) const;
  // The value at a position; +inf past the table.
  double getFPNumber(unsigned long position) const;
  // The bounds of the bin at a position (see BinTable); +inf past the table.
  double getBinLowerBound(unsigned long position) const;
  double getBinUpperBound(unsigned long position) const;
  // The top key bit (the sign of a 1-D key) and the one below (its below-one flag); throw
  // std::out_of_range "Index out of bounds" past the table.
  int getSignBit(unsigned long position) const;
  int getExponentSignBit(unsigned long position) const;

  const detail::BinTable& table() const noexcept { return *table_; }
  const std::shared_ptr<const detail::BinTable>& sharedTable() const noexcept { return table_; }

 private:
  int keyBit(unsigned long position, unsigned fromTop) const;

  std::shared_ptr<const detail::BinTable> table_;
};

}  // namespace keldrix::query::meta
