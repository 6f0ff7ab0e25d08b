#pragma once

// The populated bins of a 1DxT, 1DxF, 1DxP, 2DxP, 3DxP or 4DxP buffer with their value
// bounds, the first step of every export. The node records are walked in place, in the order
// the writer put them; no tree is built, and the end marker is not needed.
//
// A 1-D bin's bounds come from the bin table of its bit length. A multi-dimensional bin has,
// per axis, the bounds of its 12-bit representation on an active axis, or the axis's special
// value (NaN, +inf, -inf, 0.0) as both bounds. Bins come in ascending key order (1-D) or
// ascending root slot, then interleaved key; a root slot whose dimensions are all special is
// one bin. Special values of a 1-D buffer appear only in the special counts.

#include <cstdint>
#include <memory>
#include <vector>

#include "bin-boundary/BinBoundaryRecords.hpp"
#include "common/Classification.hpp"
#include "common/Header.hpp"

namespace keldrix::query::bin_boundary {

class BinBoundary {
 public:
  // Takes the buffer over and parses its header (the header check's errors pass out), then
  // prints "Header Dims: " and "Header Config: 0x" with the dimension count and the
  // configuration byte. An empty buffer logs "Buffer is empty" and gives an object without
  // header, which lists nothing.
  explicit BinBoundary(std::vector<char> buffer);

  // The bins and special counts of the buffer. Another configuration logs "Unsupported
  // configuration: 0x.." and throws std::runtime_error "Unsupported BinBoundary
  // configuration"; a short or corrupt record throws std::runtime_error.
  BinBoundaryResult generateBinBoundaries();

  // The bins of a buffer of that configuration; a buffer of another one throws.
  std::vector<BinBoundary1D> buildBinBoundaries1DxT();
  std::vector<BinBoundary1D> buildBinBoundaries1DxF();
  std::vector<BinBoundary1D> buildBinBoundaries1DxP();
  std::vector<BinBoundary2D> buildBinBoundaries2DxP();
  std::vector<BinBoundary3D> buildBinBoundaries3DxP();
  std::vector<BinBoundary4D> buildBinBoundaries4DxP();

 private:
  template <class Shape>
  auto buildBinBoundaries();
  const core::common::KeldrixHeader& parsedHeader() const;

  std::unique_ptr<SpecialCounts> specialCounts;
  std::unique_ptr<core::common::KeldrixHeader> header;
  std::vector<char> buffer;
};

// The decoded values of all 2^n keys of bit length n, in ascending order.
std::vector<double> generateNBitBinBoundaries(unsigned int n);

}  // namespace keldrix::query::bin_boundary
