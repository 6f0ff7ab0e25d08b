/*
 * Tabulates what each TLE root slot means by deconstructing every slot number once. Callers choose
 * the table by a runtime dimension count and share one copy per count.
 */
#include "shared/TleSlots.hpp"

#include <stdexcept>
#include <string>

namespace keldrix::query::detail {
namespace {

std::invalid_argument noSlotTable(std::uint32_t dims) {
  return std::invalid_argument("TLE slot tables exist for 2 to 4 dimensions, not " + std::to_string(dims));
}

// Dims is a template parameter so that each dimension count owns a static of its own.
template <std::uint32_t Dims>
const std::vector<TleSlotInfo>& sharedSlotTable() {
  static const auto table = buildTleSlotTable(Dims);
  return table;
}

}  // namespace

std::vector<TleSlotInfo> buildTleSlotTable(std::uint32_t dims) {
  if (dims < 2 || dims > 4) throw noSlotTable(dims);
  // Three index bits per dimension: 3 dimensions give 1 << 9 = 512 slots.
  std::vector<TleSlotInfo> table(std::size_t{1} << (3 * dims));
  for (std::uint32_t slot = 0; slot < table.size(); ++slot) {
    const TLEDeconstruction parts = deconstructTLE(slot, dims);
    auto& info = table[slot];
    for (std::uint32_t d = 0; d < dims; ++d) {
      const TLEDimInfo& part = parts.dim_infos[d];
      info.dims[d] = {part.is_special, part.value_type, part.prefix};
      // One NaN dimension is enough to flag the whole slot.
      info.has_nan = info.has_nan || (part.is_special && part.value_type == TLEValueType::NaN);
    }
    info.special_count = static_cast<std::int32_t>(parts.special_count);
  }
  return table;
}

const std::vector<TleSlotInfo>& tleSlotTable(std::uint32_t dims) {
  switch (dims) {
    case 2:
      return sharedSlotTable<2>();
    case 3:
      return sharedSlotTable<3>();
    case 4:
      return sharedSlotTable<4>();
    default:
      throw noSlotTable(dims);
  }
}

}  // namespace keldrix::query::detail
