/*
 * Answers lookups by position in the shared, value-sorted bin table of one bit length. getBinIndex
 * turns a value into a position, which the other getters take. Past the table the value and bounds
 * read as +inf, while the key and its bits throw.
 */
#include "meta/Histogram.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace keldrix::query::meta {
namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

Histogram::Histogram(unsigned long bitLength) : table_(detail::binTable(bitLength)) {}

// Binary search: among values -1, 0.5 and 2, 0.6 gives position 2 and 3 gives 3, one past the end.
// NaN gives 0, since no value compares less than it.
std::size_t Histogram::getBinIndex(double value) const {
  const auto values = table_->values();
  return static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), value) - values.begin());
}

std::uint64_t Histogram::getBinCount() const { return table_->size(); }

std::vector<std::pair<double, HistogramMetadata>> Histogram::getBins() const {
  std::vector<std::pair<double, HistogramMetadata>> bins;
  bins.reserve(table_->size());
  for (std::size_t position = 0; position < table_->size(); ++position) {
    bins.emplace_back(table_->valueAt(position), HistogramMetadata(table_->keyAt(position)));
  }
  return bins;
}

std::uint64_t Histogram::getInternalRepresentation(unsigned long position) const {
  if (position >= table_->size()) throw std::out_of_range("Index out of bounds");
  return table_->keyAt(position);
}

double Histogram::getFPNumber(unsigned long position) const {
  // The +inf lets a one-past-the-end result of getBinIndex be passed on unchecked.
  return position < table_->size() ? table_->valueAt(position) : kInfinity;
}

double Histogram::getBinLowerBound(unsigned long position) const {
  return position < table_->size() ? table_->boundsAt(position).lower : kInfinity;
}

double Histogram::getBinUpperBound(unsigned long position) const {
  return position < table_->size() ? table_->boundsAt(position).upper : kInfinity;
}

int Histogram::keyBit(unsigned long position, unsigned fromTop) const {
  if (position >= table_->size()) throw std::out_of_range("Index out of bounds");
  const unsigned bitLength = table_->bitLength();
  // For 12 bits, fromTop 0 shifts by 11 and fromTop 1 by 10. A key too short for the bit reads as
  // 0, which also keeps the unsigned subtraction from wrapping.
  return bitLength > fromTop ? static_cast<int>((table_->keyAt(position) >> (bitLength - 1 - fromTop)) & 1u) : 0;
}

int Histogram::getSignBit(unsigned long position) const { return keyBit(position, 0); }
int Histogram::getExponentSignBit(unsigned long position) const { return keyBit(position, 1); }

}  // namespace keldrix::query::meta
