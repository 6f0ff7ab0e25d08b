#include "bounding-box/BoundingBox.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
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
  using Shape = std::conditional_t<kPlane, core::schema::trie2d::Trie2DxP, core::schema::trie3d::Trie3DxP>;
  using Coordinate = std::conditional_t<kPlane, BoundingBoxCoordinate2D, BoundingBoxCoordinate3D>;
  using Indices = std::conditional_t<kPlane, BoundingBoxBinIndices2D, BoundingBoxBinIndices3D>;
  using Counts = std::conditional_t<kPlane, BoxCounts2D, BoxCounts3D>;
  static constexpr const char* kNodeType =
      kPlane ? "Invalid trie node type for 2D bounding box." : "Invalid trie node type for 3D bounding box.";
  static constexpr const char* kDimensions =
      kPlane ? "Invalid dimensions for 2D bounding box." : "Invalid dimensions for 3D bounding box.";
  // The 2-D edge box keeps the matched sides and is the safe box when all of them match; the
  // 3-D one widens every side unless all of them match, and is then the populated box.
  static constexpr bool kEdgeKeepsMatchedSides = kPlane;
};

// A populated bin whose values are all finite and non-zero: its table position per axis.
template <unsigned Dims>
struct Cell {
  std::array<std::uint32_t, Dims> positions;
  std::uint32_t count;
};

template <unsigned Dims, class Visit>
void forEachCell(const typename Traits<Dims>::Shape::Root& root, const query::detail::BinTable& table, Visit&& visit) {
  const auto& slots = query::detail::tleSlotTable(Dims);
  query::detail::forEachBin<typename Traits<Dims>::Shape>(root, [&](const query::detail::TleBin<Dims>& bin) {
    const auto& slot = slots[bin.slot];
    if (slot.special_count != 0) return;
    Cell<Dims> cell{{}, bin.count};
    for (unsigned axis = 0; axis < Dims; ++axis) {
      cell.positions[axis] = table.positionOf(slot.dims[axis].representation(bin.keys[axis]));
    }
    visit(cell);
  });
}

// An index range is empty when its maximum lies below its minimum; the maximum 2^32 - 1
// stands one below bin 0.
std::int64_t signedIndex(unsigned int index) { return static_cast<std::int32_t>(index); }

template <unsigned Dims>
bool holds(const detail::AxisBox<unsigned int, Dims>& box, const Cell<Dims>& cell) {
  for (unsigned axis = 0; axis < Dims; ++axis) {
    const std::int64_t position = cell.positions[axis];
    if (position < signedIndex(box.getMin(axis)) || position > signedIndex(box.getMax(axis))) return false;
  }
  return true;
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

template <unsigned Dims>
void initSafe(const meta::Histogram& table, detail::MatchedBinBox<Dims>& safe,
              const detail::AxisBox<double, Dims>& box) {
  const auto last = static_cast<unsigned int>(table.getBinCount() - 1);
  for (unsigned axis = 0; axis < Dims; ++axis) {
    const double lo = box.getMin(axis);
    if (lo == -kInfinity) {
      safe.setMin(axis, 0);
      safe.matchMin(axis);
    } else {
      const auto k = static_cast<unsigned int>(table.getBinIndex(lo));
      safe.setMin(axis, k);
      if (k == 0 || lo == table.getFPNumber(k)) safe.matchMin(axis);
    }
    const double hi = box.getMax(axis);
    if (hi == kInfinity) {
      safe.setMax(axis, last);
      safe.matchMax(axis);
    } else {
      const auto k = static_cast<unsigned int>(table.getBinIndex(hi));
      safe.setMax(axis, hi < table.getFPNumber(k) ? k - 1 : k);  // k - 1 wraps below bin 0
      if (hi == table.getFPNumber(k) || k == last) safe.matchMax(axis);
    }
  }
}

// One bin further out on each side, within the table; matched sides stay when `keepMatched`.
template <unsigned Dims>
void widen(detail::MatchedBinBox<Dims>& edge, const detail::MatchedBinBox<Dims>& safe, unsigned int last,
           bool keepMatched) {
  for (unsigned axis = 0; axis < Dims; ++axis) {
    const unsigned int min = safe.getMin(axis);
    const unsigned int max = safe.getMax(axis);
    edge.setMin(axis, (keepMatched && safe.isMinMatch(axis)) || min == 0 ? min : min - 1);
    edge.setMax(axis, (keepMatched && safe.isMaxMatch(axis)) || max == last ? max : std::min(max + 1, last));
  }
}

template <unsigned Dims>
typename Traits<Dims>::Coordinate valueBox(const meta::Histogram& table,
                                           const detail::AxisBox<unsigned int, Dims>& box) {
  typename Traits<Dims>::Coordinate values;
  for (unsigned axis = 0; axis < Dims; ++axis) {
    values.setMin(axis, table.getFPNumber(box.getMin(axis)));
    values.setMax(axis, table.getFPNumber(box.getMax(axis)));
  }
  return values;
}

// The populated bins found in a box: their count and their index extent.
template <unsigned Dims>
struct Populated {
  std::uint64_t count = 0;
  std::array<unsigned int, Dims> min{};
  std::array<unsigned int, Dims> max{};

  void add(const Cell<Dims>& cell) {
    for (unsigned axis = 0; axis < Dims; ++axis) {
      min[axis] = count == 0 ? cell.positions[axis] : std::min(min[axis], cell.positions[axis]);
      max[axis] = count == 0 ? cell.positions[axis] : std::max(max[axis], cell.positions[axis]);
    }
    count += cell.count;
  }
  bool any() const { return count != 0; }
  typename Traits<Dims>::Indices indices() const {
    typename Traits<Dims>::Indices box;
    for (unsigned axis = 0; axis < Dims; ++axis) {
      box.setMin(axis, min[axis]);
      box.setMax(axis, max[axis]);
    }
    return box;
  }
  // The values of the extent; minima +inf and maxima -inf without populated bins.
  typename Traits<Dims>::Coordinate values(const meta::Histogram& table) const {
    if (any()) return valueBox<Dims>(table, indices());
    typename Traits<Dims>::Coordinate none;
    for (unsigned axis = 0; axis < Dims; ++axis) {
      none.setMin(axis, kInfinity);
      none.setMax(axis, -kInfinity);
    }
    return none;
  }
};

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
  const auto last = static_cast<unsigned int>(table.size() - 1);

  typename T::Indices safe;
  initSafe(*histogram, safe, box);
  Populated<Dims> populated;
  forEachCell<Dims>(*tree, table, [&](const Cell<Dims>& cell) {
    if (holds(safe, cell)) populated.add(cell);
  });
  if (populated.any()) {
    for (unsigned axis = 0; axis < Dims; ++axis) {
      safe.setMin(axis, populated.min[axis]);
      safe.setMax(axis, populated.max[axis]);
    }
  }
  const std::tuple<typename T::Coordinate, std::uint64_t> inside{populated.values(*histogram), populated.count};
  if (!T::kEdgeKeepsMatchedSides && safe.isPerfectMatch()) return typename T::Counts{inside, inside};

  typename T::Indices edge;
  widen(edge, safe, last, T::kEdgeKeepsMatchedSides);
  std::uint64_t edgeCount = populated.count;
  if (!safe.isPerfectMatch()) {
    edgeCount = 0;
    forEachCell<Dims>(*tree, table, [&](const Cell<Dims>& cell) {
      if (holds(edge, cell)) edgeCount += cell.count;
    });
  }
  return typename T::Counts{inside, {valueBox<Dims>(*histogram, edge), edgeCount}};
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
  initSafe<2>(*histogram, safe, detail::AxisBox<double, 2>({minX, minY}, {maxX, maxY}));
}

void BoundingBox::initSafeBox3D(BoundingBoxBinIndices3D& safe, double minX, double minY, double minZ, double maxX,
                                double maxY, double maxZ) const {
  initSafe<3>(*histogram, safe, detail::AxisBox<double, 3>({minX, minY, minZ}, {maxX, maxY, maxZ}));
}

void BoundingBox::initEdgeBox(BoundingBoxBinIndices2D& edge, const BoundingBoxBinIndices2D& safe) const {
  widen<2>(edge, safe, static_cast<unsigned int>(histogram->getBinCount() - 1), true);
}

void BoundingBox::initEdgeBox3D(BoundingBoxBinIndices3D& edge, const BoundingBoxBinIndices3D& safe) const {
  widen<3>(edge, safe, static_cast<unsigned int>(histogram->getBinCount() - 1), false);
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

  const auto& table = histogram->table();
  std::vector<Cell<2>> cells;
  forEachCell<2>(*tree, table, [&](const Cell<2>& cell) { cells.push_back(cell); });
  std::vector<BoxCounts2D> results;
  results.reserve(boxes.size());
  for (const auto& box : boxes) {
    BoundingBoxBinIndices2D safe;
    initSafe<2>(*histogram, safe, box);
    Populated<2> populated;
    for (const auto& cell : cells) {
      if (holds(safe, cell)) populated.add(cell);
    }
    const auto inside = populated.values(*histogram);
    if (!populated.any()) {
      results.push_back({{inside, 0}, {inside, 0}});
      continue;
    }
    BoundingBoxBinIndices2D edge;
    widen<2>(edge, populated.indices(), static_cast<unsigned int>(table.size() - 1), false);
    std::uint64_t edgeCount = 0;
    for (const auto& cell : cells) {
      if (holds(edge, cell)) edgeCount += cell.count;
    }
    results.push_back({{inside, populated.count}, {valueBox<2>(*histogram, edge), edgeCount}});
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
