#pragma once

// The least- and most-populated places of a 1-D buffer's number line (its bins and special
// values, NaN left out), and its lowest and highest populated place.

#include <cstdint>
#include <vector>

#include "meta/LineQuery.hpp"

namespace keldrix::query::minmax {

class MinMaxResult {
 public:
  MinMaxResult(double lowerBound, double upperBound, unsigned int binCount)
      : lowerBound(lowerBound), upperBound(upperBound), binCount(binCount) {}

  double getLowerBound() const { return lowerBound; }
  double getUpperBound() const { return upperBound; }
  unsigned int getBinCount() const { return binCount; }
  void setLowerBound(double value) { lowerBound = value; }
  void setUpperBound(double value) { upperBound = value; }
  void setBinCount(unsigned int value) { binCount = value; }

 private:
  double lowerBound;
  double upperBound;
  unsigned int binCount;
};

// Offers one candidate: a count of 0 is ignored; a count below (above) the best so far
// replaces the list, an equal one joins it.
void updateMinResults(std::vector<MinMaxResult>& results, std::uint32_t& best, double lower, double upper,
                      std::uint32_t count);
void updateMaxResults(std::vector<MinMaxResult>& results, std::uint32_t& best, double lower, double upper,
                      std::uint32_t count);

class MinMax : private detail::LineQuery {
 public:
  explicit MinMax(std::vector<char> buffer);

  // Every populated place with the smallest (largest) count: the special values in the
  // order -inf, -0, +0, +inf first, then the bins in ascending order.
  std::vector<MinMaxResult> getMin() const;
  std::vector<MinMaxResult> getMax() const;
  // The lowest (highest) populated place, or an empty list.
  std::vector<MinMaxResult> getMinValue() const;
  std::vector<MinMaxResult> getMaxValue() const;

 private:
  template <class Update>
  std::vector<MinMaxResult> extremeCounts(std::uint32_t start, Update update) const;
  const detail::NumberLine& checkedLine(const char* missingTable) const;
};

}  // namespace keldrix::query::minmax
