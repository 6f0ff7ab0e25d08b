#include "percentile/Percentile.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace keldrix::query::percentile {

Percentile::Percentile(std::vector<char> buffer) : LineQuery(buffer) {}

double Percentile::getPercentile(double percentile) const {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (!histogram) throw std::runtime_error("Histogram not initialized.");
  if (!(percentile > 0.0 && percentile < 100.0)) {
    throw std::out_of_range("Percentile must be greater than 0 and less than 100.");
  }
  const auto& numbers = line();
  const std::uint64_t total = numbers.total();
  if (total == 0) return -kInfinity;
  const double target = (percentile / 100.0) * static_cast<double>(total);
  const auto reached = numbers.firstReaching(target);
  if (!reached) return -kInfinity;
  const auto& [item, before] = *reached;
  if (item.isSpecial()) return item.lower;
  // The bin's own value is its edge nearer to zero: the upper bound of a negative bin.
  if (std::isinf(item.lower)) return item.upper;
  if (std::isinf(item.upper)) return item.lower;
  return item.lower + ((target - static_cast<double>(before)) / item.count) * (item.upper - item.lower);
}

}  // namespace keldrix::query::percentile
