/*
 * Answers a top-k percent query by turning k into a target count and walking the number line
 * downward, collecting places until that count is reached.
 */
#include "topk/TopK.hpp"

#include <stdexcept>

#include "shared/QueryLogger.hpp"

namespace keldrix::query::topk {

TopK::TopK(std::vector<char> buffer) : LineQuery(buffer) {}

std::vector<TopKResult> TopK::getTopK(double k) const {
  if (!histogram) {
    KELDRIX_QUERY_LOG_ERROR("Histogram not initialized.");
    throw std::runtime_error("Histogram not initialized.");
  }
  // Written as a negated range so that a NaN k, which fails both comparisons, is refused too.
  if (!(k > 0.0 && k <= 100.0)) {
    KELDRIX_QUERY_LOG_ERROR("Invalid k value: {}. Must be 0 < k <= 100.", k);
    throw std::out_of_range("k must be a percentage greater than 0 and less than or equal to 100.");
  }
  if (!isOneDimensional()) {
    KELDRIX_QUERY_LOG_ERROR("Unsupported dimensions or bit length: {}x{}", dims, bitLength);
  }
  const auto& numbers = line();
  std::vector<TopKResult> top;
  const std::uint64_t total = numbers.total();
  if (total == 0) return top;
  // Truncates: 10 values at k = 25 give 2.5, so 2; 3 values at k = 10 give 0, raised to 1 below.
  std::uint64_t target = static_cast<std::uint64_t>(static_cast<double>(total) * (k / 100.0));
  if (target == 0) target = 1;
  std::uint64_t counted = 0;
  numbers.descending([&](const detail::LineItem& item) {
    if (item.count == 0) return true;
    top.emplace_back(item.lower, item.upper, item.count, item.key);
    counted += item.count;
    return counted < target;
  });
  return top;
}

}  // namespace keldrix::query::topk
