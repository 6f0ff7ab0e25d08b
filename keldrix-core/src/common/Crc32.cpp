/*
 * Computes the checksum one byte at a time from a 256-entry table built at compile time.
 */
#include "common/Crc32.hpp"

#include <array>

namespace keldrix::core::common {
namespace {

constexpr std::array<std::uint32_t, 256> makeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // Eight steps, low bit first, as the reflected polynomial requires.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr auto kTable = makeTable();

}  // namespace

std::uint32_t crc32(const char* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc = kTable[(crc ^ static_cast<unsigned char>(data[i])) & 0xFFu] ^ (crc >> 8);
  }
  // An empty buffer gives 0, since the two inversions cancel.
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace keldrix::core::common
