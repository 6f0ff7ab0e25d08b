#pragma once

// The value at p percent of the data of a 1-D buffer, on the number line: -inf, the bins
// below zero, -0, +0, the bins from zero upward, +inf (NaN left out). The answer is where
// the count through the line first reaches p percent of all counted values, interpolated
// linearly inside a bin (the keys of one value together); a bin unbounded on one side (the
// outermost ones) answers its own value. A p whose share of the count underflows to zero
// lands on the first counted place.

#include <vector>

#include "meta/LineQuery.hpp"

namespace keldrix::query::percentile {

class Percentile : private detail::LineQuery {
 public:
  explicit Percentile(std::vector<char> buffer);

  // percentile in percent, 0 < percentile < 100, else std::out_of_range; -inf when nothing
  // is counted.
  double getPercentile(double percentile) const;
};

}  // namespace keldrix::query::percentile
