#pragma once

// The bins holding the largest k percent of the data of a 1-D buffer: from +inf down the
// number line (+inf, the bins from the top, +0, -0, the bins below zero, -inf), the populated
// places are listed until their counts reach k percent of all counted values (NaN left out).

#include <cstdint>
#include <vector>

#include "meta/LineQuery.hpp"

namespace keldrix::query::topk {

class TopKResult {
 public:
  TopKResult(double lowerBound, double upperBound, unsigned int count, unsigned int internalRepresentation)
      : lowerBound(lowerBound), upperBound(upperBound), count(count), internalRepresentation(internalRepresentation) {}

  double getLowerBound() const { return lowerBound; }
  double getUpperBound() const { return upperBound; }
  unsigned int getCount() const { return count; }
  // The bin's key; 0xFFFFFFFF for a special value.
  unsigned int getInternalRepresentation() const { return internalRepresentation; }
  void setLowerBound(double value) { lowerBound = value; }
  void setUpperBound(double value) { upperBound = value; }
  void setCount(unsigned int value) { count = value; }
  void setInternalRepresentation(unsigned int value) { internalRepresentation = value; }

 private:
  double lowerBound;
  double upperBound;
  unsigned int count;
  unsigned int internalRepresentation;
};

class TopK : private detail::LineQuery {
 public:
  explicit TopK(std::vector<char> buffer);

  // k in percent, 0 < k <= 100, else std::out_of_range. The list runs in descending value
  // order down to the place whose count makes the running total reach
  // max(1, floor(total * k / 100)); it is empty when nothing is counted.
  std::vector<TopKResult> getTopK(double k) const;
};

}  // namespace keldrix::query::topk
