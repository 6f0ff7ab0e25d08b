/*
 * Decodes the keys of a bit length, sorts them along the number line and answers bounds from the
 * neighbours in that order. The constructor fills three parallel arrays, and the lookups
 * afterwards only read them, so a table can be shared as const. binTable picks between a shared
 * table and a fresh one.
 */
#include "shared/BinTable.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "common/BitCodec.hpp"
#include "trie/ConfigTable.hpp"

namespace keldrix::query::detail {
namespace {

constexpr unsigned kMaxBitLength = 20;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

template <unsigned BitLength>
std::shared_ptr<const BinTable> sharedTable() {
  // Each instantiation has its own static, so a length's table is built at its first use and later
  // calls copy only the pointer.
  static const auto table = std::make_shared<const BinTable>(BitLength);
  return table;
}

}  // namespace

BinTable::BinTable(unsigned long bitLength) : bitLength_(static_cast<unsigned>(bitLength)) {
  // The test reads the full argument, not the narrowed bitLength_, and comes before the shift that
  // sizes the arrays; 20 bits already means 1,048,576 entries.
  if (bitLength > kMaxBitLength) {
    throw std::invalid_argument("bin table bit length must be at most " + std::to_string(kMaxBitLength) + ", got " +
                                std::to_string(bitLength));
  }
  const std::size_t n = std::size_t{1} << bitLength;
  std::vector<double> decoded(n);
  std::vector<std::pair<std::uint64_t, std::uint32_t>> sorted(n);
  for (std::uint32_t key = 0; key < n; ++key) {
    decoded[key] = reConstruct<double>(key, static_cast<std::int32_t>(bitLength));
    // Pairs compare by order first and key second, so keys with equal values end up in ascending
    // key order and the table is deterministic.
    sorted[key] = {numberLineOrder(decoded[key]), key};
  }
  std::sort(sorted.begin(), sorted.end());
  values_.resize(n);
  keys_.resize(n);
  positions_.resize(n);
  for (std::uint32_t position = 0; position < n; ++position) {
    const std::uint32_t key = sorted[position].second;
    values_[position] = decoded[key];
    keys_[position] = key;
    // positions_ is the inverse of keys_: positions_[keys_[p]] == p holds for each position p.
    positions_[key] = position;
  }
}

// Equal values lie side by side; the decodable lengths have at most four keys per value,
// so the run ends a short step away.
std::uint32_t BinTable::firstOfValue(std::uint32_t position) const noexcept {
  // Comparing the order instead of the doubles keeps -0.0 and +0.0 apart, which == would merge.
  const std::uint64_t value = numberLineOrder(values_[position]);
  while (position > 0 && numberLineOrder(values_[position - 1]) == value) --position;
  return position;
}

std::uint32_t BinTable::lastOfValue(std::uint32_t position) const noexcept {
  const std::uint64_t value = numberLineOrder(values_[position]);
  while (position + 1 < values_.size() && numberLineOrder(values_[position + 1]) == value) ++position;
  return position;
}

BinBounds BinTable::boundsAt(std::size_t position) const noexcept {
  const auto at = static_cast<std::uint32_t>(position);
  const double value = values_[position];
  // The sign bit also sends -0.0 down the negative branch. With values -2, -1, -0.0, 0.0, 1, the
  // bin of -1 is (-2, -1], that of -0.0 is (-1, -0.0] and that of 0.0 is [0.0, 1). Stepping past
  // the whole run of equal values avoids an empty bin between duplicate keys.
  if (std::signbit(value)) {
    const std::uint32_t first = firstOfValue(at);
    return {first == 0 ? -kInfinity : values_[first - 1], value};
  }
  const std::uint32_t last = lastOfValue(at);
  return {value, last + 1 == values_.size() ? kInfinity : values_[last + 1]};
}

std::shared_ptr<const BinTable> binTable(unsigned long bitLength) {
  std::shared_ptr<const BinTable> shared;
  core::detail::forEachConfigRow(core::detail::ReadableConfigs{}, [&]<class Shape>() {
    if constexpr (Shape::kDims == 1 || core::detail::isMultiDimensionalPrecise<Shape>()) {
      // The template argument must be a constant, so the runtime length is matched against each
      // shape's own; once a match is found, later rows are skipped.
      if (!shared && Shape::kParams.bit_length == bitLength) shared = sharedTable<Shape::kParams.bit_length>();
    }
  });
  return shared ? shared : std::make_shared<const BinTable>(bitLength);
}

}  // namespace keldrix::query::detail
