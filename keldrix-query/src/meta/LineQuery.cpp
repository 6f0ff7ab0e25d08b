/*
 * Parses the buffer once and sets up the bin table and number line that the 1-D queries read.
 */
#include "meta/LineQuery.hpp"

#include <stdexcept>

namespace keldrix::query::detail {

LineQuery::LineQuery(const std::vector<char>& buffer) {
  ParsedBuffer parsed = parseBuffer(buffer);
  dims = static_cast<std::uint16_t>(parsed.dims);
  bitLength = static_cast<std::uint16_t>(parsed.bitLength);
  histogram = std::make_shared<meta::Histogram>(parsed.bitLength);
  line_ = NumberLine::of(parsed, histogram->sharedTable());
  // Moved last, because the number line is laid out from `parsed` while it still holds the tree.
  root_ = std::move(parsed.root);
}

const NumberLine& LineQuery::line() const {
  if (!line_) throw std::runtime_error("Unsupported dimensions or bit length.");
  return *line_;
}

}  // namespace keldrix::query::detail
