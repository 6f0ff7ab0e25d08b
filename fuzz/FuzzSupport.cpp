/*
 * Prepares inputs for the fuzz entries: it renews header checksums, generates column data and
 * packs two buffers into one input. `bufferPairs` writes the layout that `splitPair` reads, so the
 * two must change together. The input helpers keep no state, so equal arguments give equal
 * results.
 */
#include "FuzzSupport.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Crc32.hpp"
#include "common/LittleEndian.hpp"

namespace keldrix::fuzz {

void quietLogs() {
  // Every component's logger writes to standard output; libFuzzer reports on standard error.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
}

Bytes withFreshCrc(Bytes buffer) {
  if (buffer.size() < core::common::kHeaderLength) return buffer;
  const auto headerLength = core::common::loadLittleEndian<2>(buffer.data() + 6);
  // A length outside this range would put the checksum outside the buffer or too early in the
  // header, so such input stays as it is.
  if (headerLength < core::common::kHeaderLength || headerLength > buffer.size()) return buffer;
  core::common::storeLittleEndian<4>(buffer.data() + headerLength - 4,
                                     core::common::crc32(buffer.data(), headerLength - 4));
  return buffer;
}

// With two dimensions, rows 0, 1, 2 and 3 have 0, 1, 2 and 0 active values.
Columns sampleColumns(unsigned dims, unsigned rows, unsigned seed) {
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 0.0, -0.0};
  Columns columns(dims, std::vector<double>(rows));
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  const auto next = [&] { return state = state * 6364136223846793005ull + 1442695040888963407ull; };
  for (unsigned row = 0; row < rows; ++row) {
    // Row r has its first (r mod (dims + 1)) values active, the others special.
    const unsigned active = row % (dims + 1);
    for (unsigned d = 0; d < dims; ++d) {
      const std::uint64_t bits = next();
      // The factor lies in [1, 2) and the exponent in -32 to 31, so active values are finite and
      // nonzero.
      const double magnitude = std::ldexp(1.0 + static_cast<double>(bits >> 40) / 16777216.0,
                                          static_cast<int>(bits >> 8 & 63) - 32);
      columns[d][row] = d < active ? ((bits & 1) ? -magnitude : magnitude) : specials[(bits >> 1) % 5];
    }
  }
  return columns;
}

std::pair<Bytes, Bytes> splitPair(const Bytes& input) {
  if (input.size() < 2) return {};
  // A length beyond the input is cut: 10 bytes claiming 500 give a first part of 8 and an empty
  // second.
  const auto length = std::min<std::size_t>(core::common::loadLittleEndian<2>(input.data()), input.size() - 2);
  const auto second = input.begin() + 2 + static_cast<std::ptrdiff_t>(length);
  return {Bytes(input.begin() + 2, second), Bytes(second, input.end())};
}

std::vector<Bytes> bufferPairs(const std::vector<Bytes>& buffers) {
  std::vector<Bytes> pairs;
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    // Pairs each buffer with itself and its next neighbour, if byte 8 agrees.
    for (std::size_t j = i; j < std::min(i + 2, buffers.size()); ++j) {
      if (buffers[i].size() <= 8 || buffers[j].size() <= 8 || buffers[i][8] != buffers[j][8]) continue;
      Bytes pair(2);
      core::common::storeLittleEndian<2>(pair.data(), buffers[i].size());
      pair.insert(pair.end(), buffers[i].begin(), buffers[i].end());
      pair.insert(pair.end(), buffers[j].begin(), buffers[j].end());
      pairs.push_back(std::move(pair));
    }
  }
  return pairs;
}

}  // namespace keldrix::fuzz
