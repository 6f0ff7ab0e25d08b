#pragma once

// The bins of one bit length in value order, and the one rule for a bin's bounds.
//
// Every key of a bit length decodes to a value (reConstruct). A bin is negative when its
// value's sign bit is set. The decoded value is the bin edge nearer to zero:
//   - a non-negative bin is [value, next larger distinct value), the largest ends at +inf;
//   - a negative bin is (next smaller distinct value, value], the most negative starts at
//     -inf; so the -0.0 bin is (largest negative value, -0.0].
// Keys that decode to the same value have the same bounds. Zeros that a buffer counts apart
// lie between the last negative and the first non-negative bin. Every query takes its
// bounds from here.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace keldrix::query::detail {

// Orders doubles along the number line, -0.0 before +0.0 (not NaN).
constexpr std::uint64_t numberLineOrder(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

struct BinBounds {
  double lower = 0.0;
  double upper = 0.0;
};

class BinTable {
 public:
  // Decodes and sorts all 2^bitLength keys; at most 20 bits.
  explicit BinTable(unsigned long bitLength);

  unsigned bitLength() const noexcept { return bitLength_; }
  std::size_t size() const noexcept { return values_.size(); }

  // Decoded values in ascending order; at equal values the negative zero comes first.
  std::span<const double> values() const noexcept { return values_; }
  double valueAt(std::size_t position) const noexcept { return values_[position]; }
  std::uint32_t keyAt(std::size_t position) const noexcept { return keys_[position]; }
  std::uint32_t positionOf(std::uint32_t key) const noexcept { return positions_[key]; }

  // The first and the last position of the keys that decode to the value at `position`
  // (-0.0 and +0.0 are two values).
  std::uint32_t firstOfValue(std::uint32_t position) const noexcept;
  std::uint32_t lastOfValue(std::uint32_t position) const noexcept;

  BinBounds boundsAt(std::size_t position) const noexcept;
  BinBounds boundsOf(std::uint32_t key) const noexcept { return boundsAt(positionOf(key)); }

 private:
  unsigned bitLength_;
  std::vector<double> values_;
  std::vector<std::uint32_t> keys_;       // by position
  std::vector<std::uint32_t> positions_;  // by key
};

// The table of a bit length. The lengths whose keys decode, those of the 1-D and the
// multi-dimensional Precise configurations (13, 16, 20 and 12 bits), are built once per
// process, thread-safely, and shared; any other length, whose keys all decode to 0.0, gets a
// table of its own.
std::shared_ptr<const BinTable> binTable(unsigned long bitLength);

}  // namespace keldrix::query::detail
