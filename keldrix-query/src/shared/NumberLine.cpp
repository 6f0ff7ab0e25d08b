/*
 * Lays the populated leaves of a 1-D trie and the four special values out as one ordered list of
 * entries with running totals. NumberLine::of builds that list once. Queries then search the
 * totals or entries by bisection and scan bins only inside the leaf where the answer falls. Table
 * positions give the order along the line, while a key's low bits find its count inside a leaf.
 * The entries point into the parsed tree's count arrays, so that tree must outlive the line.
 */
#include "shared/NumberLine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "shared/BinWalk.hpp"
#include "trie/ConfigTable.hpp"

namespace keldrix::query::detail {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The low key bits that select a bin inside a leaf; the remaining high bits are the leaf's number.
template <class Shape>
constexpr unsigned kLeafBits = Shape::kPath.slices[Shape::kPath.depth - 1].width;

// The leaf of every run of table positions, run r holding positions r * 2^leafBits onward.
// Every leaf's keys decode to one contiguous run of the table, and the keys of one value lie
// in one leaf; the line relies on both.
template <class Shape>
const std::vector<std::uint32_t>& leavesInTableOrder(const BinTable& table) {
  // Built and checked from the table of the first call for this shape. Later calls ignore their
  // argument, so the tables passed for one shape must have equal contents.
  static const auto leaves = [&] {
    constexpr unsigned kBits = kLeafBits<Shape>;
    std::vector<std::uint32_t> order(table.size() >> kBits);
    for (std::size_t run = 0; run < order.size(); ++run) {
      // With 4 leaf bits, run 3 covers positions 48 to 63, and the key at position 48 shifted
      // right by 4 names its leaf.
      order[run] = table.keyAt(run << kBits) >> kBits;
      for (std::size_t position = run << kBits; position < (run + 1) << kBits; ++position) {
        if (table.keyAt(position) >> kBits != order[run]) {
          throw std::logic_error("the keys of a leaf do not decode to one run of the bin table");
        }
      }
      const std::size_t first = run << kBits;
      // firstReaching sums the keys of one value inside a single leaf, so a value split across two
      // leaves would be counted short.
      if (first > 0 && numberLineOrder(table.valueAt(first - 1)) == numberLineOrder(table.valueAt(first))) {
        throw std::logic_error("the keys of one value lie in two leaves");
      }
    }
    return order;
  }();
  return leaves;
}

}  // namespace

std::optional<NumberLine> NumberLine::of(const ParsedBuffer& parsed, std::shared_ptr<const BinTable> table) {
  return core::detail::visitShape(
      static_cast<std::uint8_t>(parsed.header.config),
      [&]<class Shape>() -> std::optional<NumberLine> {
        if constexpr (Shape::kDims == 1) {
          const auto* root = rootOf<Shape>(parsed.root);
          if (root == nullptr) return std::nullopt;
          constexpr unsigned kBits = kLeafBits<Shape>;
          const auto& leaves = leavesInTableOrder<Shape>(*table);
          // Indexed by leaf number, not by run. A leaf absent from the tree keeps its null pointer
          // and gets no entry below.
          std::vector<const std::uint32_t*> countsOf(leaves.size(), nullptr);
          std::vector<std::uint32_t> totalOf(leaves.size(), 0);
          forEachLeaf<Shape>(*root, [&](std::uint64_t key, const auto& leaf, std::uint32_t total) {
            countsOf[key >> kBits] = leaf.counts.data();
            totalOf[key >> kBits] = total;
          });

          const auto& header = parsed.header;
          std::vector<Entry> entries;
          std::vector<std::uint64_t> through;
          std::uint64_t running = 0;
          const auto add = [&](Entry entry, std::uint64_t count) {
            entries.push_back(entry);
            running += count;
            through.push_back(running);
          };
          // Negative values (-0.0 included) fill the runs before the first non-negative one.
          const auto values = table->values();
          // The number of table values with the sign bit set, which is also the first non-negative
          // position. Bisection works because the table sorts negatives first.
          const auto split = static_cast<std::uint32_t>(
              std::partition_point(values.begin(), values.end(), [](double v) { return std::signbit(v); }) -
              values.begin());
          add({0, nullptr, -kInfinity}, header.neg_inf_count);
          // The bound is inclusive so that the zeros are still added when split equals the table
          // size. They are added only at a run's start, so split must be a multiple of the leaf
          // size.
          for (std::size_t run = 0; run <= leaves.size(); ++run) {
            const auto first = static_cast<std::uint32_t>(run << kBits);
            if (first == split) {
              // Specials are added even with a count of 0, so specials() can count on finding
              // them. The zeros go in before the leaf that starts at the same position, an order
              // leafHolding needs.
              add({split, nullptr, -0.0}, header.neg_zero_count);
              add({split, nullptr, 0.0}, header.pos_zero_count);
            }
            if (run < leaves.size() && countsOf[leaves[run]] != nullptr) {
              add({first, countsOf[leaves[run]], 0.0}, totalOf[leaves[run]]);
            }
          }
          add({static_cast<std::uint32_t>(table->size()), nullptr, kInfinity}, header.pos_inf_count);
          return NumberLine(std::move(table), kBits, std::move(entries), std::move(through));
        } else {
          return std::nullopt;
        }
      },
      []() -> std::optional<NumberLine> { return std::nullopt; });
}

NumberLine::NumberLine(std::shared_ptr<const BinTable> table, unsigned leafBits, std::vector<Entry> entries,
                       std::vector<std::uint64_t> through)
    : table_(std::move(table)), leafBits_(leafBits), entries_(std::move(entries)), through_(std::move(through)) {}

LineItem NumberLine::item(std::size_t entry) const {
  const double value = entries_[entry].special;
  return {value, value, static_cast<std::uint32_t>(entryCount(entry)), kSpecialKey};
}

LineItem NumberLine::binAt(std::uint32_t position, std::uint32_t count) const {
  const auto bounds = table_->boundsAt(position);
  return {bounds.lower, bounds.upper, count, table_->keyAt(position)};
}

// Positions follow value and slots follow key, so the position is first turned into its key. With
// 16 bins in a leaf, key 53 is slot 5 of leaf 3.
std::uint32_t NumberLine::countAt(const Entry& leaf, std::uint32_t position) const {
  return leaf.counts[table_->keyAt(position) & (leafSize() - 1)];
}

const NumberLine::Entry* NumberLine::leafHolding(std::uint32_t position) const {
  // Finds the last entry that starts at or before the position. Where specials and a leaf share a
  // start, the leaf was added last and wins. If the position's leaf is absent, the entry found is
  // a special or a leaf that ends too early, and the answer is null.
  const auto after = std::upper_bound(entries_.begin(), entries_.end(), position,
                                      [](std::uint32_t p, const Entry& entry) { return p < entry.first; });
  if (after == entries_.begin()) return nullptr;
  const Entry& entry = *(after - 1);
  return entry.counts != nullptr && position < entry.first + leafSize() ? &entry : nullptr;
}

std::array<LineItem, 4> NumberLine::specials() const {
  std::array<LineItem, 4> found;
  std::size_t next = 0;
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    if (entries_[e].counts == nullptr) found[next++] = item(e);
  }
  return found;
}

std::optional<NumberLine::Reached> NumberLine::firstReaching(double target) const {
  // Totals never fall, so bisection finds the first entry reaching the target. Totals 0, 3, 3, 10
  // and target 4 give the fourth entry with 3 before it. An entry without counts repeats the
  // previous total and is passed over, provided the target is above 0.
  const auto reached = std::partition_point(
      through_.begin(), through_.end(), [target](std::uint64_t count) { return static_cast<double>(count) < target; });
  if (reached == through_.end()) return std::nullopt;
  const auto e = static_cast<std::size_t>(reached - through_.begin());
  std::uint64_t before = e == 0 ? 0 : through_[e - 1];
  const Entry& entry = entries_[e];
  if (entry.counts == nullptr) return Reached{entry.special, entry.special, true, entryCount(e), before};
  // The leaf's counts add up to its entry's, so one of its places reaches the target; the
  // keys of one value count together.
  for (std::uint32_t position = entry.first; position < entry.first + leafSize(); ++position) {
    const std::uint32_t count = countAt(entry, position);
    if (static_cast<double>(before + count) < target) {
      before += count;
      continue;
    }
    // The keys of the value that reaches the target are one place: their counts together,
    // the count before the first of them. A run of keys lies within one leaf.
    const std::uint32_t first = table_->firstOfValue(position);
    const std::uint32_t last = table_->lastOfValue(position);
    // The scan may already have passed earlier keys of this value, so their counts are taken back
    // out. With 10 before, keys of one value counting 2 and 3, and target 14, the second key
    // reaches it; before returns to 10 and together is 5.
    for (std::uint32_t p = first; p < position; ++p) before -= countAt(entry, p);
    std::uint64_t together = 0;
    for (std::uint32_t p = first; p <= last; ++p) together += countAt(entry, p);
    const auto bounds = table_->boundsAt(first);
    return Reached{bounds.lower, bounds.upper, false, together, before};
  }
  // Reached only when the leaf's bins add up to less than the total its parent holds.
  return std::nullopt;
}

double NumberLine::countAtOrBelow(double x, bool interpolate) const {
  // Comparisons use this order, so x = -0.0 takes in the negative zeros but not the positive ones.
  const std::uint64_t at = numberLineOrder(x);
  const BinTable& table = *table_;
  // Upper ends rise with the table position: the bins before `above` end at or below x.
  std::uint32_t above = 0;
  // Bisects with `rest` candidates left from `above` on. With 8 bins the first probe is position
  // 4: if it ends at or below x, above becomes 5 and rest 3, otherwise rest becomes 4. Keys of one
  // value share their bounds, so `above` lands on the first of them.
  for (auto rest = static_cast<std::uint32_t>(table.size()); rest > 0;) {
    const std::uint32_t half = rest / 2;
    if (numberLineOrder(table.boundsAt(above + half).upper) <= at) {
      above += half + 1;
      rest -= half + 1;
    } else {
      rest = half;
    }
  }
  const auto fully = [&](const Entry& entry) {
    return entry.counts != nullptr ? entry.first + leafSize() <= above : numberLineOrder(entry.special) <= at;
  };
  // Entries before e count in full and come from the running total. If e is a leaf, only its
  // positions before `above` are added; a leaf that starts at or after `above` adds nothing.
  const auto e =
      static_cast<std::size_t>(std::partition_point(entries_.begin(), entries_.end(), fully) - entries_.begin());
  double counted = e == 0 ? 0.0 : static_cast<double>(through_[e - 1]);
  if (e < entries_.size() && entries_[e].counts != nullptr) {
    for (std::uint32_t position = entries_[e].first; position < above; ++position) {
      counted += countAt(entries_[e], position);
    }
  }
  // When `above` equals the table size there is no bin left to share out, and boundsAt would read
  // past the end.
  if (!interpolate || above == table.size()) return counted;
  // The bin that holds x, if any: the keys of one value from `above` on, whose summed count
  // takes the share below x.
  const auto bounds = table.boundsAt(above);
  const Entry* leaf = leafHolding(above);
  // The bin at `above` can start beyond x, as the +0.0 bin does for x = -0.0. A bin open to -inf
  // has no finite width to take a share of, so it adds nothing until x reaches its upper end.
  if (numberLineOrder(bounds.lower) > at || leaf == nullptr || !std::isfinite(bounds.lower)) return counted;
  std::uint64_t holding = 0;
  for (std::uint32_t position = above, last = table.lastOfValue(above); position <= last; ++position) {
    holding += countAt(*leaf, position);
  }
  // A bin [1, 2) holding 8 adds 2 for x = 1.25. An infinite upper bound makes the share 0, so the
  // topmost bin adds nothing for a finite x.
  return counted + static_cast<double>(holding) * ((x - bounds.lower) / (bounds.upper - bounds.lower));
}

}  // namespace keldrix::query::detail
