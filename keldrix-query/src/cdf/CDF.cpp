/*
 * Divides the line's count at or below a value by its total, giving a fraction.
 */
#include "cdf/CDF.hpp"

#include <cmath>
#include <limits>

namespace keldrix::query::cdf {

CDF::CDF(const std::vector<char>& buffer) : LineQuery(buffer) {}

double CDF::getCDF(double value, bool interpolate) const {
  const auto& numbers = line();
  const auto total = static_cast<double>(numbers.total());
  // Comes before the NaN test, so an empty line gives 0 even for NaN and nothing divides by zero.
  if (total == 0.0) return 0.0;
  if (std::isnan(value)) {
    return interpolate ? std::numeric_limits<double>::quiet_NaN() : numbers.specials()[0].count / total;
  }
  return numbers.countAtOrBelow(value, interpolate) / total;
}

}  // namespace keldrix::query::cdf
