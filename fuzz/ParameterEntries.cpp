#include "ParameterEntries.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <iterator>
#include <limits>
#include <tuple>
#include <type_traits>
#include <variant>

#include "bounding-box/BoundingBox.hpp"
#include "cdf/CDF.hpp"
#include "grid/GridQuery.hpp"
#include "io/KeldrixReader.hpp"
#include "minmax/MinMax.hpp"
#include "percentile/Percentile.hpp"
#include "topk/TopK.hpp"

namespace keldrix::fuzz {
namespace {

using query::bounding_box::BoundingBox;
using query::bounding_box::BoundingBoxCoordinate2D;
using query::bounding_box::BoundingBoxCoordinate3D;
using query::grid::GridAxisSpec;
using query::grid::GridScaling;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kSubnormal = std::numeric_limits<double>::denorm_min();

template <class... Shapes>
std::vector<Bytes> buffersOf() {
  std::vector<Bytes> buffers;
  (std::ranges::move(sampleBuffers<Shapes>(), std::back_inserter(buffers)), ...);
  return buffers;
}

// The answer of a call, or none when it throws: the query APIs refuse bad parameters and
// other configurations with exceptions.
template <class Call>
auto attempt(Call&& call) -> std::optional<decltype(call())> {
  try {
    return call();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// What the reader accepted of a buffer, or none: its header and the rows of its tree, the sum
// of the root's counts (the reader refuses a slot whose count is not the sum below it). The
// header's trie_count is no bound: the reader does not compare it with the tree.
struct Accepted {
  core::common::KeldrixHeader header;
  std::uint64_t treeRows = 0;
};

std::optional<Accepted> accepted(const Bytes& buffer) {
  core::io::KeldrixReader reader;
  try {
    reader.read(buffer);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  Accepted result{reader.getHeader()};
  std::visit(
      [&]<class Held>(const Held& root) {
        if constexpr (!std::is_same_v<Held, std::monostate>) {
          if (root) result.treeRows = core::detail::countSum(*root);
        }
      },
      reader.getType());
  return result;
}

// Sorts the answers by their parameter and requires them not to fall. Parameters go in
// number-line order, -0.0 before +0.0 (the CDF counts the negative zeros from -0.0 on and the
// positive ones from +0.0 on); none is NaN.
void requireRising(std::vector<std::pair<double, double>> answers, const char* what) {
  std::sort(answers.begin(), answers.end(), [](const auto& a, const auto& b) {
    return a.first < b.first || (a.first == b.first && std::signbit(a.first) && !std::signbit(b.first));
  });
  for (std::size_t i = 1; i < answers.size(); ++i) {
    if (answers[i].second < answers[i - 1].second) finding(what);
  }
}

// --- 1-D line queries -------------------------------------------------------------------

struct LineParameters {
  double percentiles[4];  // in percent
  double values[4];       // points of the CDF
  double k;               // top-k percent
};
static_assert(sizeof(LineParameters) == 9 * sizeof(double));

std::vector<LineParameters> lineRecords() {
  return {
      {{1.0, 25.0, 50.0, 99.0}, {-1.0, 0.0, 0.5, 100.0}, 10.0},
      {{kSubnormal, 1e-300, 50.0, std::nextafter(100.0, 0.0)}, {-kInf, -0.0, kSubnormal, kInf}, 100.0},
      {{kNaN, 0.0, 100.0, -5.0}, {-kNaN, -1e-310, 1e308, 0.0}, 1e-300},
  };
}

struct LineQueries {
  query::percentile::Percentile percentile;
  query::cdf::CDF cdf;
  query::topk::TopK topk;
  query::minmax::MinMax minmax;
};

// On a line of any total: percentiles lie within the populated range (from the lowest
// populated place's lower bound to the highest one's upper bound) and do not fall as p rises;
// a CDF value lies in [0, 1] (NaN only for x = NaN with interpolation), does not fall as x
// rises and interpolation only adds to it; the top k percent list no more than the total.
void askLine(const LineParameters& parameters, const Bytes& buffer) {
  const auto buffered = accepted(buffer);
  if (!buffered) return;
  const auto& header = buffered->header;
  const std::uint64_t total = std::uint64_t{header.neg_inf_count} + header.neg_zero_count + header.pos_zero_count +
                              header.pos_inf_count + buffered->treeRows;
  const auto queries = attempt([&] {
    return LineQueries{query::percentile::Percentile(buffer), query::cdf::CDF(buffer), query::topk::TopK(buffer),
                       query::minmax::MinMax(buffer)};
  });
  if (!queries) return;
  const auto lowest = attempt([&] { return queries->minmax.getMinValue(); });
  const auto highest = attempt([&] { return queries->minmax.getMaxValue(); });
  if (!lowest || !highest) return;  // not a 1-D buffer
  if (lowest->empty() != (total == 0) || highest->empty() != (total == 0)) {
    finding("the populated ends of a line disagree with its total");
  }
  const double low = total == 0 ? -kInf : lowest->front().getLowerBound();
  const double high = total == 0 ? kInf : highest->front().getUpperBound();

  std::vector<std::pair<double, double>> ranks;
  for (const double p : parameters.percentiles) {
    const auto value = attempt([&] { return queries->percentile.getPercentile(p); });
    if (!value) continue;
    if (!(low <= *value && *value <= high)) finding("a percentile lies outside the populated range");
    ranks.emplace_back(p, *value);
  }
  requireRising(std::move(ranks), "a percentile falls as p rises");

  std::array<std::vector<std::pair<double, double>>, 2> shares;  // without, with interpolation
  for (const double x : parameters.values) {
    std::array<std::optional<double>, 2> share;
    for (const bool interpolate : {false, true}) {
      share[interpolate] = attempt([&] { return queries->cdf.getCDF(x, interpolate); });
      if (!share[interpolate]) continue;
      const double s = *share[interpolate];
      if (std::isnan(s) ? !(std::isnan(x) && interpolate) : !(0.0 <= s && s <= 1.0)) {
        finding("a CDF value lies outside [0, 1]");
      }
      if (!std::isnan(x)) shares[interpolate].emplace_back(x, s);
    }
    if (!std::isnan(x) && share[0] && share[1] && *share[1] < *share[0]) {
      finding("an interpolated CDF value lies below the plain one");
    }
  }
  for (auto& line : shares) requireRising(std::move(line), "the CDF falls as x rises");

  if (const auto top = attempt([&] { return queries->topk.getTopK(parameters.k); })) {
    std::uint64_t listed = 0;
    for (const auto& item : *top) listed += item.getCount();
    if (listed > total) finding("the top k percent hold more values than the line");
  }
}

// --- bounding boxes -----------------------------------------------------------------------

struct BoxParameters {
  double plane[8][4];   // 2-D boxes: min x, max x, min y, max y
  double space[6];      // a 3-D box: min x, max x, min y, max y, min z, max z
  std::uint64_t flags;  // bits 0..2: the boxes of the batch less one; bit 3: bounds as given
};
static_assert(sizeof(BoxParameters) == 39 * sizeof(double));
constexpr std::uint64_t kBoundsAsGiven = 8;

std::vector<BoxParameters> boxRecords() {
  return {
      {{{-1.0, 2.0, -1.0, 2.0},
        {0.5, 4.0, 0.25, 8.0},
        {-kInf, kInf, -kInf, kInf},
        {1.0, 1.0, 1.0, 1.0},
        {-8.0, -0.5, 1e-3, 1e3},
        {-kInf, 0.0, 0.0, kInf},
        {1e-9, 1e9, -1e9, -1e-9},
        {-2.0, 2.0, 3.0, 3.0}},
       {-kInf, kInf, -1.0, 2.0, 0.5, kInf},
       3},
      {{{kSubnormal, 1e-300, -kInf, -kMax},
        {kNaN, 1.0, 0.0, 1.0},
        {-0.0, 0.0, -0.0, 0.0},
        {kMax, kInf, 1e300, kInf},
        {2.0, 1.0, 4.0, 3.0},
        {-kSubnormal, kSubnormal, -kMax, kMax},
        {-kInf, -kInf, kInf, kInf},
        {-1e-310, 1e-310, 1e-320, 1e-310}},
       {-kSubnormal, kSubnormal, -kInf, -kMax, kMax, kInf},
       7},
  };
}

// A box from its bounds, min and max per axis; unless asked for as given, a pair whose max
// lies below its min is swapped, so that most inputs ask a box (NaN bounds stay).
template <class Box, std::size_t Bounds>
Box boxOf(const double (&bounds)[Bounds], bool asGiven) {
  Box box;
  for (unsigned axis = 0; axis < Bounds / 2; ++axis) {
    double min = bounds[2 * axis];
    double max = bounds[2 * axis + 1];
    if (!asGiven && max < min) std::swap(min, max);
    box.setMin(axis, min);
    box.setMax(axis, max);
  }
  return box;
}

template <unsigned Dims>
bool sameBox(const query::bounding_box::detail::AxisBox<double, Dims>& a,
             const query::bounding_box::detail::AxisBox<double, Dims>& b) {
  for (unsigned axis = 0; axis < Dims; ++axis) {
    if (a.getMin(axis) != b.getMin(axis) || a.getMax(axis) != b.getMax(axis)) return false;
  }
  return true;
}

template <class Part>
bool samePart(const Part& a, const Part& b) {
  return sameBox(std::get<0>(a), std::get<0>(b)) && std::get<1>(a) == std::get<1>(b);
}

// No box counts more points inside than around it, nor more than the tree's rows.
template <class Counts>
void requireInsideAround(const Counts& counts, std::uint64_t rows) {
  const std::uint64_t inside = std::get<1>(counts.first);
  const std::uint64_t around = std::get<1>(counts.second);
  if (inside > around) finding("a box counts more points inside than around it");
  if (around > rows) finding("a box counts more points than the tree holds");
}

// Every box, single or in a batch, counts inside <= around. Where every box of the batch
// was answered alone, both batch calls give the same answers box by box.
void askBoxes(const BoxParameters& parameters, const Bytes& buffer) {
  const auto buffered = accepted(buffer);
  if (!buffered) return;
  const std::uint64_t rows = buffered->treeRows;
  const auto made = attempt([&] { return BoundingBox(buffer); });
  if (!made) return;
  const BoundingBox& query = *made;
  const bool asGiven = (parameters.flags & kBoundsAsGiven) != 0;

  if (const auto counts =
          attempt([&] { return query.getCounts(boxOf<BoundingBoxCoordinate3D>(parameters.space, asGiven)); })) {
    requireInsideAround(*counts, rows);
  }
  std::vector<BoundingBoxCoordinate2D> boxes;
  for (std::uint64_t i = 0; i <= (parameters.flags & 7); ++i) {
    boxes.push_back(boxOf<BoundingBoxCoordinate2D>(parameters.plane[i], asGiven));
  }
  std::vector<query::bounding_box::BoxCounts2D> single;
  for (const auto& box : boxes) {
    if (const auto counts = attempt([&] { return query.getCounts(box); })) {
      requireInsideAround(*counts, rows);
      single.push_back(*counts);
    }
  }
  const auto simple = attempt([&] { return query.getCountsBatchSimple(boxes); });
  const auto batch = attempt([&] { return query.getCountsBatch(boxes); });
  for (const auto* answers : {simple ? &*simple : nullptr, batch ? &*batch : nullptr}) {
    if (answers == nullptr) continue;
    if (answers->size() != boxes.size()) finding("a batch of boxes gives another number of answers");
    for (const auto& counts : *answers) requireInsideAround(counts, rows);
  }
  if (single.size() != boxes.size()) return;
  const auto same = [](const auto& a, const auto& b) {
    return samePart(a.first, b.first) && samePart(a.second, b.second);
  };
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (simple && !same((*simple)[i], single[i])) {
      finding("getCountsBatchSimple answers a box otherwise than getCounts");
    }
    if (batch && !same((*batch)[i], single[i])) finding("getCountsBatch answers a box otherwise than getCounts");
  }
}

// --- grids ----------------------------------------------------------------------------------

struct GridParameters {
  struct Axis {
    double min;
    double max;
    std::uint32_t steps;
    std::uint32_t scaling;  // bit 0: Multiplicative, else Linear
  } axes[4];
  std::uint64_t maxCells;   // up to kMaxCells
  std::uint64_t axisCount;  // 2 + axisCount % 3 axes
};
static_assert(sizeof(GridParameters) == 4 * (2 * sizeof(double) + 2 * sizeof(std::uint32_t)) + 16);

// The most cells a grid may have here: 2^16 counts (512 KiB) keep every request far below
// the fuzzer's memory limit and each run fast. A larger max_cells is passed as this, and a
// grid of more cells is refused with "grid cell count exceeds max_cells".
constexpr std::uint64_t kMaxCells = std::uint64_t{1} << 16;

std::vector<GridParameters> gridRecords() {
  constexpr std::uint32_t kLinear = 0;
  constexpr std::uint32_t kMultiplicative = 1;
  constexpr std::uint32_t kMostSteps = std::numeric_limits<std::uint32_t>::max();
  std::vector<GridParameters> records;
  for (std::uint64_t axes = 0; axes < 3; ++axes) {
    records.push_back({{{-kInf, kInf, 3, kLinear},
                        {1.0, 1000.0, 3, kMultiplicative},
                        {-4.0, 4.0, 2, kLinear},
                        {0.5, kInf, 4, kMultiplicative}},
                       1000000,
                       axes});
    records.push_back({{{1e-300, 1e13, kMostSteps, kMultiplicative},
                        {-kMax, kMax, kMostSteps, kLinear},
                        {kSubnormal, 3 * kSubnormal, 7, kLinear},
                        {-kInf, kInf, 1, kMultiplicative}},
                       std::numeric_limits<std::uint64_t>::max(),
                       axes});
  }
  return records;
}

// A grid has no more cells than max_cells, a count for each of them (none when an axis has
// no partition), at most steps + 5 partitions per axis, and counts no more than the tree's rows.
void askGrid(const GridParameters& parameters, const Bytes& buffer) {
  const auto buffered = accepted(buffer);
  if (!buffered) return;
  const auto grids = attempt([&] { return query::grid::GridQuery(buffer); });
  if (!grids) return;
  std::vector<GridAxisSpec> axes;
  for (std::uint64_t i = 0; i < 2 + parameters.axisCount % 3; ++i) {
    const auto& axis = parameters.axes[i];
    axes.push_back(
        {axis.min, axis.max, axis.steps, (axis.scaling & 1) != 0 ? GridScaling::Multiplicative : GridScaling::Linear});
  }
  const std::uint64_t maxCells = std::min(parameters.maxCells, kMaxCells);
  const auto grid = attempt([&] { return grids->getGrid(axes, maxCells); });
  if (!grid) return;

  const auto shape = grid->shape();
  if (shape.size() != axes.size()) finding("a grid has another number of axes than asked");
  std::uint64_t cells = 1;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] > std::uint64_t{axes[i].steps} + 5) finding("a grid axis has more than steps + 5 partitions");
    if (__builtin_mul_overflow(cells, shape[i], &cells)) cells = std::numeric_limits<std::uint64_t>::max();
  }
  if (cells > maxCells || grid->counts.size() != cells) finding("a grid holds another number of cells than its shape");
  std::uint64_t counted = 0;
  for (const std::uint64_t count : grid->counts) counted += count;
  if (counted > buffered->treeRows) finding("a grid counts more rows than the tree holds");
}

}  // namespace

FuzzEntry lineParametersEntry(std::string name) {
  using namespace core::schema::trie1d;
  return parameterEntry<LineParameters>(std::move(name), askLine, buffersOf<Trie1DxT, Trie1DxF, Trie1DxP>, lineRecords);
}

FuzzEntry boxParametersEntry(std::string name) {
  return parameterEntry<BoxParameters>(
      std::move(name), askBoxes, buffersOf<core::schema::trie2d::Trie2DxP, core::schema::trie3d::Trie3DxP>, boxRecords);
}

FuzzEntry gridParametersEntry(std::string name) {
  return parameterEntry<GridParameters>(
      std::move(name), askGrid,
      buffersOf<core::schema::trie2d::Trie2DxP, core::schema::trie3d::Trie3DxP, core::schema::trie4d::Trie4DxP>,
      gridRecords);
}

}  // namespace keldrix::fuzz
