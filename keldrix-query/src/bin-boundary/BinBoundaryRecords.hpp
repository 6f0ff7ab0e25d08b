#pragma once

// The populated bins of one buffer with their value bounds: one record per bin, holding the
// lower bound of each axis, then the upper bound of each axis (axes X, Y, Z, W: the buffer's
// first to fourth dimension), then the count; and the result that holds the records of one
// buffer beside its special-value counts. Plain values: nothing checks the bounds.

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "common/Classification.hpp"

namespace keldrix::query::bin_boundary {
namespace detail {

template <unsigned Dims>
class AxisBinRecord {
 public:
  AxisBinRecord(const std::array<double, Dims>& lower, const std::array<double, Dims>& upper, unsigned int count)
      : lower_(lower), upper_(upper), count_(count) {}

  double getLowerBound() const requires(Dims == 1) { return lower_[0]; }
  double getUpperBound() const requires(Dims == 1) { return upper_[0]; }
  void setLowerBound(double value) requires(Dims == 1) { lower_[0] = value; }
  void setUpperBound(double value) requires(Dims == 1) { upper_[0] = value; }

  double getLowerBoundX() const requires(Dims >= 2) { return lower_[0]; }
  double getLowerBoundY() const requires(Dims >= 2) { return lower_[1]; }
  double getLowerBoundZ() const requires(Dims >= 3) { return lower_[2]; }
  double getLowerBoundW() const requires(Dims >= 4) { return lower_[3]; }
  double getUpperBoundX() const requires(Dims >= 2) { return upper_[0]; }
  double getUpperBoundY() const requires(Dims >= 2) { return upper_[1]; }
  double getUpperBoundZ() const requires(Dims >= 3) { return upper_[2]; }
  double getUpperBoundW() const requires(Dims >= 4) { return upper_[3]; }
  void setLowerBoundX(double value) requires(Dims >= 2) { lower_[0] = value; }
  void setLowerBoundY(double value) requires(Dims >= 2) { lower_[1] = value; }
  void setLowerBoundZ(double value) requires(Dims >= 3) { lower_[2] = value; }
  void setLowerBoundW(double value) requires(Dims >= 4) { lower_[3] = value; }
  void setUpperBoundX(double value) requires(Dims >= 2) { upper_[0] = value; }
  void setUpperBoundY(double value) requires(Dims >= 2) { upper_[1] = value; }
  void setUpperBoundZ(double value) requires(Dims >= 3) { upper_[2] = value; }
  void setUpperBoundW(double value) requires(Dims >= 4) { upper_[3] = value; }

  unsigned int getCount() const { return count_; }
  void setCount(unsigned int count) { count_ = count; }

 private:
  std::array<double, Dims> lower_;
  std::array<double, Dims> upper_;
  unsigned int count_;
};

}  // namespace detail

class BinBoundary1D : public detail::AxisBinRecord<1> {
 public:
  using AxisBinRecord::AxisBinRecord;
  BinBoundary1D(double lowerBound, double upperBound, unsigned int count)
      : AxisBinRecord({lowerBound}, {upperBound}, count) {}
};

class BinBoundary2D : public detail::AxisBinRecord<2> {
 public:
  using AxisBinRecord::AxisBinRecord;
  BinBoundary2D(double lowerX, double lowerY, double upperX, double upperY, unsigned int count)
      : AxisBinRecord({lowerX, lowerY}, {upperX, upperY}, count) {}
};

class BinBoundary3D : public detail::AxisBinRecord<3> {
 public:
  using AxisBinRecord::AxisBinRecord;
  BinBoundary3D(double lowerX, double lowerY, double lowerZ, double upperX, double upperY, double upperZ,
                unsigned int count)
      : AxisBinRecord({lowerX, lowerY, lowerZ}, {upperX, upperY, upperZ}, count) {}
};

class BinBoundary4D : public detail::AxisBinRecord<4> {
 public:
  using AxisBinRecord::AxisBinRecord;
  BinBoundary4D(double lowerX, double lowerY, double lowerZ, double lowerW, double upperX, double upperY, double upperZ,
                double upperW, unsigned int count)
      : AxisBinRecord({lowerX, lowerY, lowerZ, lowerW}, {upperX, upperY, upperZ, upperW}, count) {}
};

// The active alternative tells the dimension count: index 0 for 1-D up to 3 for 4-D.
using BinBoundaries = std::variant<std::vector<BinBoundary1D>, std::vector<BinBoundary2D>, std::vector<BinBoundary3D>,
                                   std::vector<BinBoundary4D>>;

class BinBoundaryResult {
 public:
  BinBoundaryResult(std::unique_ptr<SpecialCounts> specialCounts, BinBoundaries boundaries);
  BinBoundaryResult(BinBoundaryResult&&) noexcept = default;
  BinBoundaryResult& operator=(BinBoundaryResult&&) noexcept = default;

  // A copy of the special-value counts, owned by the caller (all zero when the result was
  // made without them).
  std::unique_ptr<SpecialCounts> getSpecialCounts() const;
  // A copy of the records, owned by the caller.
  std::unique_ptr<BinBoundaries> getBoundaries() const;

 private:
  std::unique_ptr<SpecialCounts> specialCounts_;
  BinBoundaries boundaries_;
};

}  // namespace keldrix::query::bin_boundary
