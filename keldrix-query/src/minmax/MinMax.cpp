/*
 * Answers extreme-count and extreme-value queries by walking a 1-D number line. The count queries
 * offer the special values and then the bins to a shared update step, which keeps the ties for the
 * best count so far. The value queries walk from one end and keep the first place with a count.
 * Both kinds go through checkedLine, which throws before the line is used when the buffer gave no
 * histogram.
 */
#include "minmax/MinMax.hpp"

#include <stdexcept>

namespace keldrix::query::minmax {
namespace {

template <class Better>
void updateResults(std::vector<MinMaxResult>& results, std::uint32_t& best, double lower, double upper,
                   std::uint32_t count, Better better) {
  if (count == 0) return;
  // A strictly better count drops the earlier list and becomes the new best, so the equality test
  // below then admits it too. For the minimum, counts 4, 2, 2 leave one entry after 4, one after
  // the first 2 and two at the end.
  if (better(count, best)) {
    results.clear();
    best = count;
  }
  if (count == best) results.emplace_back(lower, upper, count);
}

}  // namespace

void updateMinResults(std::vector<MinMaxResult>& results, std::uint32_t& best, double lower, double upper,
                      std::uint32_t count) {
  updateResults(results, best, lower, upper, count, [](std::uint32_t a, std::uint32_t b) { return a < b; });
}

void updateMaxResults(std::vector<MinMaxResult>& results, std::uint32_t& best, double lower, double upper,
                      std::uint32_t count) {
  updateResults(results, best, lower, upper, count, [](std::uint32_t a, std::uint32_t b) { return a > b; });
}

MinMax::MinMax(std::vector<char> buffer) : LineQuery(buffer) {}

const detail::NumberLine& MinMax::checkedLine(const char* missingTable) const {
  if (!histogram) throw std::runtime_error(missingTable);
  return line();
}

template <class Update>
std::vector<MinMaxResult> MinMax::extremeCounts(std::uint32_t start, Update update) const {
  const auto& numbers = checkedLine("Histogram not initialized.");
  std::vector<MinMaxResult> results;
  std::uint32_t best = start;
  const auto offer = [&](const detail::LineItem& item) { update(results, best, item.lower, item.upper, item.count); };
  for (const auto& special : numbers.specials()) offer(special);
  numbers.ascending([&](const detail::LineItem& item) {
    // The specials were already offered above, so offering them again here would list them twice.
    if (!item.isSpecial()) offer(item);
    return true;
  });
  return results;
}

// The start values lose to real counts: any smaller count beats UINT32_MAX, and a count equal to
// it still joins as a tie. For the maximum, 0 is beaten by each populated place.
std::vector<MinMaxResult> MinMax::getMin() const { return extremeCounts(UINT32_MAX, updateMinResults); }
std::vector<MinMaxResult> MinMax::getMax() const { return extremeCounts(0, updateMaxResults); }

namespace {

// The first populated place the walk meets.
template <class Walk>
std::vector<MinMaxResult> firstPopulated(Walk&& walk) {
  std::vector<MinMaxResult> found;
  walk([&](const detail::LineItem& item) {
    if (item.count > 0) found.emplace_back(item.lower, item.upper, item.count);
    // The visitor asks to go on only while nothing has been found, which ends the walk at the
    // first hit.
    return found.empty();
  });
  return found;
}

}  // namespace

std::vector<MinMaxResult> MinMax::getMinValue() const {
  const auto& numbers = checkedLine("Histogram is not initialized.");
  return firstPopulated([&](auto visit) { numbers.ascending(visit); });
}

std::vector<MinMaxResult> MinMax::getMaxValue() const {
  const auto& numbers = checkedLine("Histogram is not initialized.");
  return firstPopulated([&](auto visit) { numbers.descending(visit); });
}

}  // namespace keldrix::query::minmax
