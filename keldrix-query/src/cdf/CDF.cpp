#include "cdf/CDF.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace keldrix::query::cdf {

CDF::CDF(const std::vector<char>& buffer) : LineQuery(buffer) {}

double CDF::getCDF(double value, bool interpolate) const {
  const auto& numbers = line();
  const auto total = static_cast<double>(numbers.total());
  if (total == 0.0) return 0.0;
  if (std::isnan(value)) {
    return interpolate ? std::numeric_limits<double>::quiet_NaN() : numbers[0].count / total;
  }
  // Upper ends, and lower ends, rise along the line.
  const std::uint64_t at = detail::numberLineOrder(value);
  const auto& items = numbers.items();
  const auto below = static_cast<std::size_t>(
      std::partition_point(items.begin(), items.end(),
                           [at](const detail::LineItem& item) { return detail::numberLineOrder(item.upper) <= at; }) -
      items.begin());
  double counted = below == 0 ? 0.0 : static_cast<double>(numbers.through(below - 1));
  if (!interpolate) return counted / total;
  // The bins that hold the value (more than one only where keys share a value).
  for (std::size_t i = below; i < items.size() && detail::numberLineOrder(items[i].lower) <= at; ++i) {
    const auto& bin = items[i];
    if (!bin.isSpecial() && std::isfinite(bin.lower)) {
      counted += bin.count * ((value - bin.lower) / (bin.upper - bin.lower));
    }
  }
  return counted / total;
}

}  // namespace keldrix::query::cdf
