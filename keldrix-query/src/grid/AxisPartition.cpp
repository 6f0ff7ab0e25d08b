#include "grid/AxisPartition.hpp"

#include <algorithm>
#include <boost/multiprecision/cpp_int.hpp>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace keldrix::query::grid {
namespace {

using boost::multiprecision::cpp_int;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::invalid_argument finiteInteriorError() {
  return std::invalid_argument(
      "multiplicative scaling requires a strictly positive finite interior with end greater than start");
}

std::uint32_t clampBucket(double q, std::uint32_t steps) {
  return q <= 0.0 ? 0 : q >= steps - 1.0 ? steps - 1 : static_cast<std::uint32_t>(q);
}

PartitionSpan infinitySpan(IntervalKind kind, double value) { return {{kind, value, value, true, true, false}}; }

// A finite double as a whole number of 2^-1074, the spacing of the smallest subnormals.
cpp_int dyadic(double x) {
  int exponent = 0;
  const double fraction = std::frexp(x, &exponent);  // x = fraction * 2^exponent, 0.5 <= |fraction| < 1
  const auto digits = static_cast<std::int64_t>(std::ldexp(fraction, 53));
  const int shift = exponent - 53 + 1074;
  // A subnormal's digits end in at least -shift zero bits, so the right shift is exact.
  if (shift < 0) return cpp_int(digits / (std::int64_t{1} << -shift));
  cpp_int value(digits);
  value <<= shift;
  return value;
}

class Partitioner {
 public:
  Partitioner(const GridAxisSpec& spec, const GridDecodeTable& table) : spec_(spec), table_(table) {}

  // Steps 5 to 9 over the resolved range [lo, hi].
  void partition(double lo, double hi) {
    if (spec_.min == -kInfinity) spans_.push_back(infinitySpan(IntervalKind::NegInf, -kInfinity));
    std::int32_t first = -1;
    std::int32_t last = -1;
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(kRepresentations); ++j) {
      if (overlaps(j, lo, hi)) {
        if (first < 0) first = j;
        last = j;
      }
    }
    if (first >= 0) partitionBins(first, last, lo, hi);
    if (spec_.max == kInfinity) spans_.push_back(infinitySpan(IntervalKind::PosInf, kInfinity));
    if (lo <= 0.0 && 0.0 <= hi) placeZero();
  }

  // Only the infinity partitions that were asked for.
  void infinitiesOnly() {
    if (spec_.min == -kInfinity) spans_.push_back(infinitySpan(IntervalKind::NegInf, -kInfinity));
    if (spec_.max == kInfinity) spans_.push_back(infinitySpan(IntervalKind::PosInf, kInfinity));
  }

  AxisPartition finish() const {
    AxisPartition axis;
    axis.cell_of_representation.fill(-1);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(spans_.size()); ++i) {
      const auto& span = spans_[i];
      axis.intervals.push_back(span.interval);
      if (span.interval.kind == IntervalKind::NegInf) axis.neg_inf_cell = i;
      if (span.interval.kind == IntervalKind::PosInf) axis.pos_inf_cell = i;
      for (std::int32_t p = span.first; p >= 0 && p <= span.last; ++p) axis.cell_of_representation[table_.order[p]] = i;
    }
    axis.zero_cell = zero_;
    return axis;
  }

 private:
  std::int32_t rep(std::int32_t position) const { return table_.order[position]; }
  double lowerAt(std::int32_t position) const { return table_.lower[rep(position)]; }
  double upperAt(std::int32_t position) const { return table_.upper[rep(position)]; }

  bool overlaps(std::int32_t position, double lo, double hi) const {
    const std::int32_t r = rep(position);
    const bool aboveLo = table_.upper[r] > lo || (table_.upper[r] == lo && table_.upper_inclusive[r]);
    const bool belowHi = table_.lower[r] < hi || (table_.lower[r] == hi && table_.lower_inclusive[r]);
    return aboveLo && belowHi;
  }

  // Positions first .. last overlap [lo, hi]: a bin that straddles an end is an edge
  // partition of its own, the bins between form the interior run.
  void partitionBins(std::int32_t first, std::int32_t last, double lo, double hi) {
    const auto inside = [&](std::int32_t p) { return lo <= lowerAt(p) && upperAt(p) <= hi; };
    if (first == last) {
      appendBins(first, first, !inside(first));
      return;
    }
    const bool lowEdge = !inside(first);
    const bool highEdge = !inside(last);
    if (lowEdge) appendBins(first, first, true);
    const std::int32_t start = lowEdge ? first + 1 : first;
    const std::int32_t end = highEdge ? last - 1 : last;
    if (start <= end) divideRun(start, end);
    if (highEdge) appendBins(last, last, true);
  }

  // The run start .. end in at most `steps` partitions: maximal runs of bins whose lower
  // bounds fall into the same bucket.
  void divideRun(std::int32_t start, std::int32_t end) {
    const double a = lowerAt(start);
    const double b = upperAt(end);
    if (!(start < end && spec_.steps > 1 && a < b)) {
      appendBins(start, end, false);
      return;
    }
    std::int32_t open = start;
    std::uint32_t bucket = 0;
    for (std::int32_t k = start + 1; k <= end; ++k) {
      const std::uint32_t next = bucketOf(lowerAt(k), a, b);
      if (next != bucket) {
        appendBins(open, k - 1, false);
        open = k;
        bucket = next;
      }
    }
    appendBins(open, end, false);
  }

  std::uint32_t bucketOf(double x, double a, double b) const {
    if (spec_.scaling != GridScaling::Multiplicative) return linearBucket(x, a, b, spec_.steps);
    // The share log(x / a) / log(b / a), from the ratios where b / a is a double (then so
    // is x / a <= b / a); past the double range (the bins reach from 2^-1017 to 2^1016) from
    // the logarithms of the ends, which stay finite.
    const double ratio = b / a;
    const double share = std::isfinite(ratio) ? std::log(x / a) / std::log(ratio)
                                              : (std::log(x) - std::log(a)) / (std::log(b) - std::log(a));
    return clampBucket(std::floor(share * spec_.steps), spec_.steps);
  }

  void appendBins(std::int32_t first, std::int32_t last, bool edge) {
    const std::int32_t low = rep(first);
    const std::int32_t high = rep(last);
    spans_.push_back({{IntervalKind::Finite, table_.lower[low], table_.upper[high], table_.lower_inclusive[low] != 0,
                       table_.upper_inclusive[high] != 0, edge},
                      first,
                      last});
  }

  // The zero partition: the first finite one starting at 0, else the first that contains 0,
  // else a new [0, 0] before the first partition at or above zero.
  void placeZero() {
    const auto finite = [](const PartitionSpan& span) { return span.interval.kind == IntervalKind::Finite; };
    for (std::size_t i = 0; i < spans_.size(); ++i) {
      if (finite(spans_[i]) && spans_[i].interval.lower == 0.0) return setZero(i);
    }
    for (std::size_t i = 0; i < spans_.size(); ++i) {
      const auto& in = spans_[i].interval;
      const bool fromBelow = in.lower < 0.0 || (in.lower == 0.0 && in.lower_inclusive);
      const bool toAbove = in.upper > 0.0 || (in.upper == 0.0 && in.upper_inclusive);
      if (finite(spans_[i]) && fromBelow && toAbove) return setZero(i);
    }
    std::size_t at = 0;
    while (at < spans_.size() && !(spans_[at].interval.kind == IntervalKind::PosInf ||
                                   (finite(spans_[at]) && spans_[at].interval.lower >= 0.0))) {
      ++at;
    }
    spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(at),
                  PartitionSpan{{IntervalKind::Finite, 0.0, 0.0, true, true, false}});
    setZero(at);
  }
  void setZero(std::size_t at) { zero_ = static_cast<std::int32_t>(at); }

  const GridAxisSpec& spec_;
  const GridDecodeTable& table_;
  std::vector<PartitionSpan> spans_;
  std::int32_t zero_ = -1;
};

}  // namespace

std::uint32_t linearBucket(double x, double a, double b, std::uint32_t steps) {
  const double offset = x - a;
  const double width = b - a;
  if (std::isfinite(offset) && std::isfinite(width)) {
    // Four roundings put the estimate within 4.01 ulp of the exact quotient: away from an
    // integer its floor is exact.
    const double estimate = offset / width * steps;
    const double floor = std::floor(estimate);
    const double margin = 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, estimate);
    if (estimate - floor > margin && floor + 1.0 - estimate > margin) return clampBucket(floor, steps);
  }
  const cpp_int base = dyadic(a);
  const cpp_int bucket = cpp_int(steps) * (dyadic(x) - base) / (dyadic(b) - base);
  if (bucket <= 0) return 0;
  return bucket >= steps ? steps - 1 : bucket.convert_to<std::uint32_t>();
}

AxisPartition partitionAxis(const GridAxisSpec& spec, const AxisExtent& extent, const GridDecodeTable& table) {
  const bool multiplicative = spec.scaling == GridScaling::Multiplicative;
  const bool infinite = spec.min == -kInfinity || spec.max == kInfinity;
  Partitioner partitioner(spec, table);
  // Resolve the finite interior; an axis without finite values has none.
  if (infinite && !extent.has) {
    if (multiplicative) throw finiteInteriorError();
    partitioner.infinitiesOnly();
    return partitioner.finish();
  }
  const double lo = spec.min == -kInfinity ? extent.min : spec.min;
  const double hi = spec.max == kInfinity ? extent.max : spec.max;
  if (lo > hi) {
    if (multiplicative) throw finiteInteriorError();
    partitioner.infinitiesOnly();
    return partitioner.finish();
  }
  if (multiplicative && !(0.0 < lo && lo < hi)) throw finiteInteriorError();
  partitioner.partition(lo, hi);
  return partitioner.finish();
}

}  // namespace keldrix::query::grid
