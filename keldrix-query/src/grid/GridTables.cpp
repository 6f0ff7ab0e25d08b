/*
 * Rearranges the shared 12-bit bin table from value order to representation order, so that a bin's
 * key leads to its value and bounds by plain array access.
 */
#include "grid/GridTables.hpp"

#include <cmath>

#include "shared/BinTable.hpp"

namespace keldrix::query::grid {

const GridDecodeTable& buildGridDecodeTable() {
  // A function-local static: the first call builds it, and concurrent first callers wait for it.
  static const GridDecodeTable table = [] {
    const auto bins = query::detail::binTable(12);
    GridDecodeTable decoded;
    for (std::size_t position = 0; position < kRepresentations; ++position) {
      const std::uint32_t r = bins->keyAt(position);
      const auto bounds = bins->boundsAt(position);
      const bool negative = std::signbit(bins->valueAt(position));
      decoded.value[r] = bins->valueAt(position);
      decoded.lower[r] = bounds.lower;
      decoded.upper[r] = bounds.upper;
      decoded.lower_inclusive[r] = !negative;
      decoded.upper_inclusive[r] = negative;
      decoded.order[position] = static_cast<std::int32_t>(r);
    }
    return decoded;
  }();
  return table;
}

}  // namespace keldrix::query::grid
