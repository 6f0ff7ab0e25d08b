#include "percentile/Percentile.hpp"

#include <algorithm>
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
  // A percentile whose share of the total underflows to 0 still asks for the first counted
  // value: the smallest positive target is reached by the first place with a count.
  const double target =
      std::max((percentile / 100.0) * static_cast<double>(total), std::numeric_limits<double>::denorm_min());
  const auto reached = numbers.firstReaching(target);
  if (!reached) return -kInfinity;
  const auto& place = *reached;
  if (place.special) return place.lower;
  // The bin's own value is its edge nearer to zero: the upper bound of a negative bin.
  if (std::isinf(place.lower)) return place.upper;
  if (std::isinf(place.upper)) return place.lower;
  return place.lower + ((target - static_cast<double>(place.before)) / static_cast<double>(place.count)) *
                           (place.upper - place.lower);
}

}  // namespace keldrix::query::percentile
