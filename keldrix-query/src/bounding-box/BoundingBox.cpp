#include "bounding-box/BoundingBox.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "shared/BinWalk.hpp"
#include "shared/ParsedBuffer.hpp"
#include "shared/TleSlots.hpp"

namespace keldrix::query::bounding_box {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// What differs between the 2-D and the 3-D count.
template <unsigned Dims>
struct Traits {
  static constexpr bool kPlane = Dims == 2;
  using Shape = core::detail::PreciseShape<Dims>;
  using Coordinate = std::conditional_t<kPlane, BoundingBoxCoordinate2D, BoundingBoxCoordinate3D>;
  using Indices = std::conditional_t<kPlane, BoundingBoxBinIndices2D, BoundingBoxBinIndices3D>;
  using Counts = std::conditional_t<kPlane, BoxCounts2D, BoxCounts3D>;
  static constexpr const char* kNodeType =
      kPlane ? "Invalid trie node type for 2D bounding box." : "Invalid trie node type for 3D bounding box.";
  static constexpr const char* kDimensions =
      kPlane ? "Invalid dimensions for 2D bounding box." : "Invalid dimensions for 3D bounding box.";
};

// Where a row lies on one axis, as its rank on the number line: -inf, the bins below zero, 0,
// the bins from zero up, +inf. The outer edges of a rank rise with it, so the bins a box
// counts span from the lower edge of their lowest rank to the upper edge of their highest.
class AxisRanks {
 public:
  explicit AxisRanks(const query::detail::BinTable& table)
      : table_(&table),
        zero_(static_cast<std::uint32_t>(
            std::partition_point(table.values().begin(), table.values().end(),
                                 [](double value) { return std::signbit(value); }) -
            table.values().begin()) +
              1) {}

  std::uint32_t ranks() const { return static_cast<std::uint32_t>(table_->size()) + 3; }
  std::uint32_t ofPosition(std::uint32_t position) const { return position + 1 + (position + 1 >= zero_); }
  std::uint32_t ofPoint(TLEValueType type) const {
    return type == TLEValueType::Zero ? zero_ : type == TLEValueType::PosInf ? ranks() - 1 : 0;
  }
  // A rank's point, for the three ranks that are points.
  std::optional<double> pointAt(std::uint32_t rank) const {
    if (rank == 0) return -kInfinity;
    if (rank == zero_) return 0.0;
    if (rank == ranks() - 1) return kInfinity;
    return std::nullopt;
  }
  query::detail::BinBounds edgesAt(std::uint32_t rank) const {
    if (const auto point = pointAt(rank)) return {*point, *point};
    return table_->boundsAt(rank - 1 - (rank > zero_));
  }

 private:
  const query::detail::BinTable* table_;
  std::uint32_t zero_;  // the rank of 0, after the last negative bin
};

// A populated bin of a row without NaN: its rank on each axis, and its count.
template <unsigned Dims>
struct Cell {
  std::array<std::uint32_t, Dims> ranks;
  std::uint32_t count;
};

template <unsigned Dims, class Visit>
void forEachCell(const typename Traits<Dims>::Shape::Root& root, const query::detail::BinTable& table,
                 const AxisRanks& line, Visit&& visit) {
  const auto& slots = query::detail::tleSlotTable(Dims);
  query::detail::forEachBin<typename Traits<Dims>::Shape>(root, [&](const query::detail::TleBin<Dims>& bin) {
    const auto& slot = slots[bin.slot];
    if (slot.has_nan) return;
    Cell<Dims> cell{{}, bin.count};
    for (unsigned axis = 0; axis < Dims; ++axis) {
      const auto& dimension = slot.dims[axis];
      cell.ranks[axis] = dimension.special
                             ? line.ofPoint(dimension.value_type)
                             : line.ofPosition(table.positionOf(dimension.representation(bin.keys[axis])));
    }
    visit(cell);
  });
}

template <unsigned Dims>
void checkBounds(const detail::AxisBox<double, Dims>& box) {
  for (unsigned axis = 0; axis < Dims; ++axis) {
    if (std::isnan(box.getMin(axis)) || std::isnan(box.getMax(axis))) {
      throw std::invalid_argument("bounding box bounds must not be NaN");
    }
  }
  for (unsigned axis = 0; axis < Dims; ++axis) {
    if (box.getMin(axis) > box.getMax(axis)) {
      throw std::invalid_argument("bounding box minimum must be less than or equal to maximum");
    }
  }
}

// A bin reaches across a bound when it holds values on both sides of it: the bin below the
// first one that starts at or above `min` reaches into [min, +inf) (a negative bin's upper
// end belongs to it, a non-negative bin's does not); the bin after the last one that ends at
// or below `max` reaches into (-inf, max] (a non-negative bin's lower end belongs to it).
bool reachesUpTo(const query::detail::BinTable& table, std::size_t position, double min) {
  const double upper = table.boundsAt(position).upper;
  return std::signbit(table.valueAt(position)) ? upper >= min : upper > min;
}
bool reachesDownTo(const query::detail::BinTable& table, std::size_t position, double max) {
  const double lower = table.boundsAt(position).lower;
  return std::signbit(table.valueAt(position)) ? lower < max : lower <= max;
}

// The first position at which `past` holds; it holds from some position on.
template <class Past>
std::uint32_t firstPosition(const query::detail::BinTable& table, Past&& past) {
  std::uint32_t first = 0;
  for (auto rest = static_cast<std::uint32_t>(table.size()); rest > 0;) {
    const std::uint32_t half = rest / 2;
    if (past(first + half)) {
      rest = half;
    } else {
      first += half + 1;
      rest -= half + 1;
    }
  }
  return first;
}

template <unsigned Dims>
void initSafe(const query::detail::BinTable& table, detail::MatchedBinBox<Dims>& safe,
              const detail::AxisBox<double, Dims>& box) {
  for (unsigned axis = 0; axis < Dims; ++axis) {
    const double min = box.getMin(axis);
    const double max = box.getMax(axis);
    // Lower and upper bounds rise with the position.
    const std::uint32_t first = firstPosition(table, [&](std::uint32_t p) { return table.boundsAt(p).lower >= min; });
    const std::uint32_t end = firstPosition(table, [&](std::uint32_t p) { return table.boundsAt(p).upper > max; });
    safe.setMin(axis, first);
    if (first == 0 || !reachesUpTo(table, first - 1, min)) safe.matchMin(axis);
    safe.setMax(axis, end - 1);  // wraps below bin 0: an empty range
    if (end == table.size() || !reachesDownTo(table, end, max)) safe.matchMax(axis);
  }
}

// The bins that reach across an unmatched side join the box: one bin further out.
template <unsigned Dims>
void widen(detail::MatchedBinBox<Dims>& edge, const detail::MatchedBinBox<Dims>& safe, unsigned int last) {
  for (unsigned axis = 0; axis < Dims; ++axis) {
    const unsigned int min = safe.getMin(axis);
    const unsigned int max = safe.getMax(axis);
    edge.setMin(axis, safe.isMinMatch(axis) || min == 0 ? min : min - 1);
    edge.setMax(axis, safe.isMaxMatch(axis) ? max : std::min(max + 1, last));
  }
}

// Per axis and rank, whether a row there lies in the box for sure (inside), may lie in it
// (around) or does not.
enum Place : std::uint8_t { kOutside = 0, kAround = 1, kInside = 2 };

template <unsigned Dims>
class PlaceTable {
 public:
  PlaceTable(const AxisRanks& line, const detail::MatchedBinBox<Dims>& safe, const detail::MatchedBinBox<Dims>& edge,
             const detail::AxisBox<double, Dims>& box) {
    for (unsigned axis = 0; axis < Dims; ++axis) {
      auto& places = places_[axis];
      places.assign(line.ranks(), kOutside);
      // The ranks of a range of bins, which may step over the rank of 0; an index range is
      // empty when its maximum lies below its minimum (2^32 - 1 stands one below bin 0).
      const auto mark = [&](unsigned int min, unsigned int max, Place place) {
        if (static_cast<std::int64_t>(min) > static_cast<std::int32_t>(max)) return;
        std::fill(places.begin() + line.ofPosition(min), places.begin() + line.ofPosition(max) + 1, place);
      };
      mark(edge.getMin(axis), edge.getMax(axis), kAround);
      mark(safe.getMin(axis), safe.getMax(axis), kInside);
      for (const std::uint32_t rank : {0u, line.ofPoint(TLEValueType::Zero), line.ranks() - 1}) {
        const double point = *line.pointAt(rank);
        places[rank] = box.getMin(axis) <= point && point <= box.getMax(axis) ? kInside : kOutside;
      }
    }
  }

  // hot: once per populated bin.
  Place of(const Cell<Dims>& cell) const {
    std::uint8_t place = kInside;
    for (unsigned axis = 0; axis < Dims; ++axis) place = std::min(place, places_[axis][cell.ranks[axis]]);
    return static_cast<Place>(place);
  }

 private:
  std::array<std::vector<std::uint8_t>, Dims> places_;
};

// The counts of one box, and the lowest and highest rank per axis of the bins counted inside.
template <unsigned Dims>
struct Tally {
  std::uint64_t inside = 0;
  std::uint64_t around = 0;
  std::array<std::uint32_t, Dims> lowest;
  std::array<std::uint32_t, Dims> highest{};

  Tally() { lowest.fill(UINT32_MAX); }

  // hot: once per populated bin.
  void add(const PlaceTable<Dims>& places, const Cell<Dims>& cell) {
    const Place place = places.of(cell);
    if (place == kOutside) return;
    around += cell.count;
    if (place != kInside) return;
    inside += cell.count;
    for (unsigned axis = 0; axis < Dims; ++axis) {
      lowest[axis] = std::min(lowest[axis], cell.ranks[axis]);
      highest[axis] = std::max(highest[axis], cell.ranks[axis]);
    }
  }

  // Their outer edges; minima +inf and maxima -inf when none was counted.
  typename Traits<Dims>::Coordinate insideBox(const AxisRanks& line) const {
    typename Traits<Dims>::Coordinate values;
    for (unsigned axis = 0; axis < Dims; ++axis) {
      values.setMin(axis, inside == 0 ? kInfinity : line.edgesAt(lowest[axis]).lower);
      values.setMax(axis, inside == 0 ? -kInfinity : line.edgesAt(highest[axis]).upper);
    }
    return values;
  }
};

// The box of every row that can lie in the query box: per side the outer edge of the bin that
// holds the bound, or the bound itself where no bin holds it (0, the infinities, or a side
// that no bin reaches across).
template <unsigned Dims>
typename Traits<Dims>::Coordinate aroundBox(const query::detail::BinTable& table, const detail::AxisBox<double, Dims>& box,
                                            const detail::MatchedBinBox<Dims>& safe,
                                            const detail::MatchedBinBox<Dims>& edge) {
  typename Traits<Dims>::Coordinate values;
  for (unsigned axis = 0; axis < Dims; ++axis) {
    values.setMin(axis, safe.isMinMatch(axis) ? box.getMin(axis) : table.boundsAt(edge.getMin(axis)).lower);
    values.setMax(axis, safe.isMaxMatch(axis) ? box.getMax(axis) : table.boundsAt(edge.getMax(axis)).upper);
  }
  return values;
}

template <unsigned Dims>
typename Traits<Dims>::Counts countBox(const query::detail::BinTable& table, const AxisRanks& line,
                                       const detail::AxisBox<double, Dims>& box, const auto& forEachPopulatedCell) {
  typename Traits<Dims>::Indices safe;
  initSafe(table, safe, box);
  typename Traits<Dims>::Indices edge;
  widen(edge, safe, static_cast<unsigned int>(table.size() - 1));
  const PlaceTable<Dims> places(line, safe, edge, box);
  Tally<Dims> tally;
  forEachPopulatedCell([&](const Cell<Dims>& cell) { tally.add(places, cell); });
  return {{tally.insideBox(line), tally.inside}, {aroundBox(table, box, safe, edge), tally.around}};
}

}  // namespace

BoundingBox::BoundingBox(std::vector<char> buffer) {
  auto parsed = query::detail::parseBuffer(buffer);
  dims = parsed.dims;
  bitLength = parsed.bitLength;
  histogram = std::make_unique<meta::Histogram>(bitLength);
  root = std::move(parsed.root);
}

template <unsigned Dims>
auto BoundingBox::counts(const detail::AxisBox<double, Dims>& box) const {
  using T = Traits<Dims>;
  const auto* tree = query::detail::rootOf<typename T::Shape>(root);
  if (tree == nullptr) throw std::runtime_error(T::kNodeType);
  if (dims != Dims) throw std::runtime_error(T::kDimensions);
  checkBounds(box);
  const auto& table = histogram->table();
  const AxisRanks line(table);
  return countBox<Dims>(table, line, box, [&](auto&& visit) { forEachCell<Dims>(*tree, table, line, visit); });
}

namespace {

void requireConfiguration(const meta::Histogram* histogram, std::uint32_t dims, std::uint32_t bitLength,
                          std::uint32_t expected) {
  if (histogram == nullptr) throw std::runtime_error("Histogram not initialized.");
  if (dims != expected || bitLength != 12) throw std::runtime_error("Unsupported dimensions or bit length.");
}

}  // namespace

BoxCounts2D BoundingBox::getCounts(BoundingBoxCoordinate2D box) const {
  requireConfiguration(histogram.get(), dims, bitLength, 2);
  return calculateBoundingBox2D(box);
}

BoxCounts3D BoundingBox::getCounts(BoundingBoxCoordinate3D box) const {
  requireConfiguration(histogram.get(), dims, bitLength, 3);
  return calculateBoundingBox3D(box);
}

BoxCounts2D BoundingBox::calculateBoundingBox2D(const BoundingBoxCoordinate2D& box) const { return counts<2>(box); }
BoxCounts3D BoundingBox::calculateBoundingBox3D(const BoundingBoxCoordinate3D& box) const { return counts<3>(box); }

void BoundingBox::initSafeBox(BoundingBoxBinIndices2D& safe, double minX, double minY, double maxX, double maxY) const {
  initSafe<2>(histogram->table(), safe, detail::AxisBox<double, 2>({minX, minY}, {maxX, maxY}));
}

void BoundingBox::initSafeBox3D(BoundingBoxBinIndices3D& safe, double minX, double minY, double minZ, double maxX,
                                double maxY, double maxZ) const {
  initSafe<3>(histogram->table(), safe, detail::AxisBox<double, 3>({minX, minY, minZ}, {maxX, maxY, maxZ}));
}

void BoundingBox::initEdgeBox(BoundingBoxBinIndices2D& edge, const BoundingBoxBinIndices2D& safe) const {
  widen<2>(edge, safe, static_cast<unsigned int>(histogram->getBinCount() - 1));
}

void BoundingBox::initEdgeBox3D(BoundingBoxBinIndices3D& edge, const BoundingBoxBinIndices3D& safe) const {
  widen<3>(edge, safe, static_cast<unsigned int>(histogram->getBinCount() - 1));
}

std::vector<BoxCounts2D> BoundingBox::getCountsBatchSimple(const std::vector<BoundingBoxCoordinate2D>& boxes) const {
  std::vector<BoxCounts2D> results;
  results.reserve(boxes.size());
  for (const auto& box : boxes) results.push_back(calculateBoundingBox2D(box));
  return results;
}

std::vector<BoxCounts2D> BoundingBox::getCountsBatch(const std::vector<BoundingBoxCoordinate2D>& boxes) const {
  if (!histogram) throw std::runtime_error("Histogram not initialized.");
  if (boxes.empty()) return {};
  requireConfiguration(histogram.get(), dims, bitLength, 2);
  const auto* tree = query::detail::rootOf<Traits<2>::Shape>(root);
  if (tree == nullptr) throw std::runtime_error(Traits<2>::kNodeType);
  for (const auto& box : boxes) checkBounds<2>(box);

  // The tree is walked once; every box then reads its populated bins.
  const auto& table = histogram->table();
  const AxisRanks line(table);
  std::vector<Cell<2>> cells;
  forEachCell<2>(*tree, table, line, [&](const Cell<2>& cell) { cells.push_back(cell); });
  std::vector<BoxCounts2D> results;
  results.reserve(boxes.size());
  for (const auto& box : boxes) {
    results.push_back(countBox<2>(table, line, box, [&](auto&& visit) {
      for (const auto& cell : cells) visit(cell);
    }));
  }
  return results;
}

}  // namespace keldrix::query::bounding_box

namespace {

// A TLE index beyond the root's slots is refused as a bitset refuses it.
template <class Shape>
unsigned int countOfCell(const std::unique_ptr<typename Shape::Root>& root, unsigned long key, unsigned int index) {
  if (!root) throw std::runtime_error("Node is null.");
  constexpr std::size_t kSlots = Shape::Root::kSlots;
  if (index >= kSlots) {
    throw std::out_of_range("bitset::test: __position (which is " + std::to_string(index) + ") >= _Nb (which is " +
                            std::to_string(kSlots) + ")");
  }
  return keldrix::query::detail::countAt<Shape>(*root, index, key);
}

}  // namespace

template <>
unsigned int getCount<TLEoption3_2D>(const std::unique_ptr<TLEoption3_2D>& root, unsigned long key,
                                     unsigned int index) {
  return countOfCell<keldrix::core::schema::trie2d::Trie2DxP>(root, key, index);
}

template <>
unsigned int getCount3D<TLE_3D_3x10>(const std::unique_ptr<TLE_3D_3x10>& root, unsigned long key, unsigned int index) {
  return countOfCell<keldrix::core::schema::trie3d::Trie3DxP>(root, key, index);
}
