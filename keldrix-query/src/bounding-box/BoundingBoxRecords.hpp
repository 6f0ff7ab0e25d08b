#pragma once

// The boxes of the bounding-box query: a box in value coordinates (2-D, 3-D), and a box of
// bin indices (positions in the sorted bin table) with one match flag per side. Plain
// values: nothing checks that a minimum is not above its maximum.

#include <array>
#include <cstdint>

namespace keldrix::query::bounding_box {
namespace detail {

// A minimum and a maximum per axis (x, y, z); all zero when default-made.
template <class T, unsigned Dims>
class AxisBox {
 public:
  AxisBox() = default;
  AxisBox(const std::array<T, Dims>& minimum, const std::array<T, Dims>& maximum) : min_(minimum), max_(maximum) {}

  T getMinX() const { return min_[0]; }
  T getMaxX() const { return max_[0]; }
  T getMinY() const { return min_[1]; }
  T getMaxY() const { return max_[1]; }
  T getMinZ() const requires(Dims == 3) { return min_[2]; }
  T getMaxZ() const requires(Dims == 3) { return max_[2]; }
  void setMinX(T value) { min_[0] = value; }
  void setMaxX(T value) { max_[0] = value; }
  void setMinY(T value) { min_[1] = value; }
  void setMaxY(T value) { max_[1] = value; }
  void setMinZ(T value) requires(Dims == 3) { min_[2] = value; }
  void setMaxZ(T value) requires(Dims == 3) { max_[2] = value; }

  // By axis number, x = 0.
  T getMin(unsigned axis) const { return min_[axis]; }
  T getMax(unsigned axis) const { return max_[axis]; }
  void setMin(unsigned axis, T value) { min_[axis] = value; }
  void setMax(unsigned axis, T value) { max_[axis] = value; }

 private:
  std::array<T, Dims> min_{};
  std::array<T, Dims> max_{};
};

// Bin indices with a match flag per side: bit 2 * axis for the minimum, 2 * axis + 1 for the
// maximum. A setter sets its bit and never clears it.
template <unsigned Dims>
class MatchedBinBox : public AxisBox<unsigned int, Dims> {
 public:
  using AxisBox<unsigned int, Dims>::AxisBox;

  void xMinMatchFlag() { matchMin(0); }
  void xMaxMatchFlag() { matchMax(0); }
  void yMinMatchFlag() { matchMin(1); }
  void yMaxMatchFlag() { matchMax(1); }
  void zMinMatchFlag() requires(Dims == 3) { matchMin(2); }
  void zMaxMatchFlag() requires(Dims == 3) { matchMax(2); }
  bool isXMinMatch() const { return isMinMatch(0); }
  bool isXMaxMatch() const { return isMaxMatch(0); }
  bool isYMinMatch() const { return isMinMatch(1); }
  bool isYMaxMatch() const { return isMaxMatch(1); }
  bool isZMinMatch() const requires(Dims == 3) { return isMinMatch(2); }
  bool isZMaxMatch() const requires(Dims == 3) { return isMaxMatch(2); }
  // Every side matched.
  bool isPerfectMatch() const { return flags_ == (1u << (2 * Dims)) - 1; }

  void matchMin(unsigned axis) { flags_ |= static_cast<std::uint8_t>(1u << (2 * axis)); }
  void matchMax(unsigned axis) { flags_ |= static_cast<std::uint8_t>(2u << (2 * axis)); }
  bool isMinMatch(unsigned axis) const { return (flags_ >> (2 * axis)) & 1u; }
  bool isMaxMatch(unsigned axis) const { return (flags_ >> (2 * axis + 1)) & 1u; }

 private:
  std::uint8_t flags_ = 0;
};

}  // namespace detail

class BoundingBoxCoordinate2D : public detail::AxisBox<double, 2> {
 public:
  BoundingBoxCoordinate2D() = default;
  BoundingBoxCoordinate2D(double minX, double maxX, double minY, double maxY) : AxisBox({minX, minY}, {maxX, maxY}) {}
};

class BoundingBoxCoordinate3D : public detail::AxisBox<double, 3> {
 public:
  BoundingBoxCoordinate3D() = default;
  BoundingBoxCoordinate3D(double minX, double maxX, double minY, double maxY, double minZ, double maxZ)
      : AxisBox({minX, minY, minZ}, {maxX, maxY, maxZ}) {}
};

class BoundingBoxBinIndices2D : public detail::MatchedBinBox<2> {
 public:
  BoundingBoxBinIndices2D() = default;
  BoundingBoxBinIndices2D(unsigned int minX, unsigned int maxX, unsigned int minY, unsigned int maxY)
      : MatchedBinBox({minX, minY}, {maxX, maxY}) {}
};

class BoundingBoxBinIndices3D : public detail::MatchedBinBox<3> {
 public:
  BoundingBoxBinIndices3D() = default;
  BoundingBoxBinIndices3D(unsigned int minX, unsigned int maxX, unsigned int minY, unsigned int maxY, unsigned int minZ,
                          unsigned int maxZ)
      : MatchedBinBox({minX, minY, minZ}, {maxX, maxY, maxZ}) {}
};

}  // namespace keldrix::query::bounding_box
