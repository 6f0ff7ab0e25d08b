#pragma once

// The set-up of the four 1-D queries: the buffer is parsed once by the reader (its errors
// pass out of the constructor unchanged), the bin table of the buffer's bit length is taken
// from the shared tables, and a 1DxT, 1DxF or 1DxP tree is laid out as its number line. A
// buffer of any other readable configuration gives an object too; its methods then throw
// "Unsupported dimensions or bit length.".

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "io/KeldrixReader.hpp"
#include "meta/Histogram.hpp"
#include "shared/NumberLine.hpp"

namespace keldrix::query::detail {

class LineQuery {
 protected:
  explicit LineQuery(const std::vector<char>& buffer);

  // The number line, or std::runtime_error "Unsupported dimensions or bit length.".
  const NumberLine& line() const;
  bool isOneDimensional() const noexcept { return line_.has_value(); }

  std::uint16_t dims = 0;
  std::uint16_t bitLength = 0;
  std::shared_ptr<meta::Histogram> histogram;  // empty only in a moved-from object

 private:
  core::io::KeldrixType root_;  // the tree the line points into
  std::optional<NumberLine> line_;
};

}  // namespace keldrix::query::detail
