#pragma once

// P(X <= value) of a 1-D buffer, on the number line of Percentile (NaN left out). A bin
// counts in full when its upper end lies at or below the value; without interpolation the
// bin that holds the value adds nothing, with it the share of the bin below the value (none
// for a bin unbounded below), of the counts of all keys of the bin's value together. -0
// counts from -0.0 on, +0 from +0.0 on.

#include <vector>

#include "meta/LineQuery.hpp"

namespace keldrix::query::cdf {

class CDF : private detail::LineQuery {
 public:
  explicit CDF(const std::vector<char>& buffer);

  // 0.0 when nothing is counted; for a NaN value NaN with interpolation, else the share of -inf.
  double getCDF(double value, bool interpolate) const;
};

}  // namespace keldrix::query::cdf
