#include "shared/NumberLine.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "schema/ConfigTable.hpp"
#include "shared/BinWalk.hpp"

namespace keldrix::query::detail {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct PlacedBin {
  std::uint32_t position;  // in the bin table
  std::uint32_t count;
};

// Sorts bins by table position (below 2^22) in two stable counting passes of 11 bits: the
// walk yields them in key order, which is not value order.
void sortByPosition(std::vector<PlacedBin>& bins) {
  constexpr unsigned kDigitBits = 11;
  constexpr std::uint32_t kDigitMask = (1u << kDigitBits) - 1;
  std::vector<PlacedBin> sorted(bins.size());
  for (unsigned shift : {0u, kDigitBits}) {
    std::array<std::size_t, kDigitMask + 2> starts{};
    for (const auto& bin : bins) ++starts[((bin.position >> shift) & kDigitMask) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    for (const auto& bin : bins) sorted[starts[(bin.position >> shift) & kDigitMask]++] = bin;
    bins.swap(sorted);
  }
}

template <class Shape>
std::vector<PlacedBin> placedBins(const typename Shape::Root& root, const BinTable& table) {
  std::vector<PlacedBin> bins;
  forEachBin<Shape>(root, [&](std::uint64_t key, std::uint32_t count) {
    bins.push_back({table.positionOf(static_cast<std::uint32_t>(key)), count});
  });
  sortByPosition(bins);
  return bins;
}

}  // namespace

std::optional<NumberLine> NumberLine::of(const ParsedBuffer& parsed, const BinTable& table) {
  using Bins = std::optional<std::vector<PlacedBin>>;
  const Bins bins = core::detail::visitShape(
      static_cast<std::uint8_t>(parsed.header.config),
      [&]<class Shape>() -> Bins {
        if constexpr (Shape::kDims == 1) {
          if (const auto* root = rootOf<Shape>(parsed.root)) return placedBins<Shape>(*root, table);
        }
        return std::nullopt;
      },
      []() -> Bins { return std::nullopt; });
  if (!bins) return std::nullopt;

  // The table puts every value with the sign bit set (-0.0 included) before the others.
  const auto values = table.values();
  const auto firstNonNegative = static_cast<std::size_t>(
      std::partition_point(values.begin(), values.end(), [](double value) { return std::signbit(value); }) -
      values.begin());
  const auto& header = parsed.header;
  std::vector<LineItem> items;
  items.reserve(bins->size() + 4);
  const auto special = [&](double value, std::uint32_t count) { items.push_back({value, value, count, kSpecialKey}); };
  const auto bin = [&](const PlacedBin& placed) {
    const auto bounds = table.boundsAt(placed.position);
    items.push_back({bounds.lower, bounds.upper, placed.count, table.keyAt(placed.position)});
  };

  special(-kInfinity, header.neg_inf_count);
  std::size_t next = 0;
  for (; next < bins->size() && (*bins)[next].position < firstNonNegative; ++next) bin((*bins)[next]);
  const std::size_t negativeBins = next;
  special(-0.0, header.neg_zero_count);
  special(0.0, header.pos_zero_count);
  for (; next < bins->size(); ++next) bin((*bins)[next]);
  special(kInfinity, header.pos_inf_count);
  return NumberLine(std::move(items), negativeBins);
}

NumberLine::NumberLine(std::vector<LineItem> items, std::size_t negativeBins)
    : items_(std::move(items)), through_(items_.size()), negativeBins_(negativeBins) {
  std::uint64_t running = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    running += items_[i].count;
    through_[i] = running;
  }
}

std::size_t NumberLine::firstReaching(double target) const noexcept {
  const auto reached = std::partition_point(
      through_.begin(), through_.end(), [target](std::uint64_t count) { return static_cast<double>(count) < target; });
  return static_cast<std::size_t>(reached - through_.begin());
}

}  // namespace keldrix::query::detail
