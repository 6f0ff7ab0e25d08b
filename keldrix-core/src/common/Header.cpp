/*
 * Writes and reads the little-endian header at the front of a serialized buffer. makeHeader fills
 * the fields, serializeHeader appends them with a zero checksum, and finalizeHeader patches in the
 * payload length and the CRC; only after that last step is the buffer ready for deserializeHeader.
 * Configurations must be registered beforehand, because building and reading a header both look up
 * the wire byte.
 */
#include "common/Header.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/Crc32.hpp"
#include "common/LittleEndian.hpp"

namespace keldrix::core::common {
namespace {

constexpr char kMagic[4] = {'K', 'E', 'L', 'D'};

namespace offset {
// These offsets must match the order in which serializeHeader appends the fields. The counters end
// at byte 45, and the CRC slot follows them.
constexpr std::size_t kVersion = 4;
constexpr std::size_t kHeaderLength = 6;
constexpr std::size_t kConfig = 8;
constexpr std::size_t kDataTypes = 9;
constexpr std::size_t kPayloadLength = 13;
constexpr std::size_t kTrieCount = 21;
constexpr std::size_t kCounters = 25;  // five u32 counters, +inf first
}  // namespace offset

}  // namespace

KeldrixHeader makeHeader(ConfigWire config, std::array<std::uint8_t, 4> data_types, std::uint32_t trie_count,
                         std::uint32_t pos_inf, std::uint32_t neg_inf, std::uint32_t pos_zero, std::uint32_t neg_zero,
                         std::uint32_t nan) {
  if (!lookupConfig(config)) throw std::runtime_error("makeHeader: unknown config wire value");
  KeldrixHeader header;
  header.config = config;
  header.data_types = data_types;
  header.trie_count = trie_count;
  header.pos_inf_count = pos_inf;
  header.neg_inf_count = neg_inf;
  header.pos_zero_count = pos_zero;
  header.neg_zero_count = neg_zero;
  header.nan_count = nan;
  return header;
}

void serializeHeader(const KeldrixHeader& header, std::vector<char>& out) {
  out.reserve(out.size() + kHeaderLength);
  out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
  appendLittleEndian<2>(out, header.version);
  // Writes the constant rather than header.header_length, because only the fixed layout is
  // appended, even for a header that was read with a longer declared length.
  appendLittleEndian<2>(out, kHeaderLength);
  appendLittleEndian<1>(out, static_cast<std::uint8_t>(header.config));
  for (std::uint8_t type : header.data_types) appendLittleEndian<1>(out, type);
  appendLittleEndian<8>(out, header.payload_length);
  for (std::uint32_t field : {header.trie_count, header.pos_inf_count, header.neg_inf_count, header.pos_zero_count,
                              header.neg_zero_count, header.nan_count}) {
    appendLittleEndian<4>(out, field);
  }
  // Holds the place of the CRC until finalizeHeader overwrites it.
  appendLittleEndian<4>(out, 0);
}

// The header must begin at the first byte of the buffer, so serializeHeader has to have been given
// an empty vector.
void finalizeHeader(std::vector<char>& buffer, std::uint64_t payload_length) {
  if (buffer.size() < kHeaderLength) throw std::runtime_error("Buffer too small to patch header");
  // A stored length below the version-1 minimum or beyond the buffer cannot place the CRC.
  const auto headerLength = loadLittleEndian<2>(buffer.data() + offset::kHeaderLength);
  if (headerLength < kHeaderLength || headerLength > buffer.size()) {
    throw std::runtime_error("Buffer too small to patch header");
  }
  storeLittleEndian<8>(buffer.data() + offset::kPayloadLength, payload_length);
  // The payload length is stored first because the CRC covers it, along with the rest of the
  // header up to the CRC itself.
  const std::uint32_t crc = crc32(buffer.data(), headerLength - 4);
  storeLittleEndian<4>(buffer.data() + headerLength - 4, crc);
}

KeldrixHeader deserializeHeader(const std::vector<char>& buffer) {
  if (buffer.size() < kHeaderLength) throw std::runtime_error("Buffer too small to contain Keldrix header");
  if (!std::equal(std::begin(kMagic), std::end(kMagic), buffer.begin())) {
    throw std::runtime_error("Invalid Keldrix magic bytes");
  }
  const char* bytes = buffer.data();
  KeldrixHeader header;
  header.version = static_cast<std::uint16_t>(loadLittleEndian<2>(bytes + offset::kVersion));
  if (header.version > kHeaderVersion) {
    throw std::runtime_error("Unsupported Keldrix version: " + std::to_string(header.version));
  }
  header.header_length = static_cast<std::uint16_t>(loadLittleEndian<2>(bytes + offset::kHeaderLength));
  // A longer header is accepted: its additional bytes count towards the CRC but are not decoded.
  if (header.header_length < kHeaderLength) throw std::runtime_error("header_length smaller than v1 minimum");
  if (buffer.size() < header.header_length) throw std::runtime_error("Buffer too small for declared header_length");
  // The CRC occupies the last four bytes of the declared length, so that length had to be checked
  // against the buffer before being used to find them.
  const auto storedCrc = static_cast<std::uint32_t>(loadLittleEndian<4>(bytes + header.header_length - 4));
  if (crc32(bytes, header.header_length - 4) != storedCrc) throw std::runtime_error("Header CRC-32 mismatch");
  const auto wire = static_cast<std::uint8_t>(bytes[offset::kConfig]);
  // Looked up only after the CRC has matched, so a damaged config byte is reported as a CRC
  // mismatch and not as an unknown configuration.
  if (!lookupConfig(wire)) throw std::runtime_error("Unknown config wire value: " + wireText(wire));

  header.config = static_cast<ConfigWire>(wire);
  for (std::size_t i = 0; i < header.data_types.size(); ++i) {
    header.data_types[i] = static_cast<std::uint8_t>(bytes[offset::kDataTypes + i]);
  }
  header.payload_length = loadLittleEndian<8>(bytes + offset::kPayloadLength);
  header.trie_count = static_cast<std::uint32_t>(loadLittleEndian<4>(bytes + offset::kTrieCount));
  // Listed in stored order: counter i lies at byte 25 + 4 * i, which puts the NaN count at byte
  // 41.
  std::uint32_t* counters[] = {&header.pos_inf_count, &header.neg_inf_count, &header.pos_zero_count,
                               &header.neg_zero_count, &header.nan_count};
  for (std::size_t i = 0; i < 5; ++i) {
    *counters[i] = static_cast<std::uint32_t>(loadLittleEndian<4>(bytes + offset::kCounters + 4 * i));
  }
  return header;
}

// Tells how many leading bytes deserializeHeader needs, from a prefix that may still be
// incomplete. A prefix too short to hold the fixed header, or one declaring less than the minimum,
// gives kHeaderLength. Neither the magic nor the CRC is checked here.
std::size_t headerSpan(const std::vector<char>& prefix) {
  if (prefix.size() < kHeaderLength) return kHeaderLength;
  return std::max<std::size_t>(kHeaderLength, loadLittleEndian<2>(prefix.data() + offset::kHeaderLength));
}

ConfigParams configParams(const KeldrixHeader& header) {
  const auto params = lookupConfig(header.config);
  // A header filled in by hand can carry an unregistered configuration, so the lookup can fail
  // here even though deserializeHeader makes the same test.
  if (!params) throw std::runtime_error("configParams: unknown config in header");
  return *params;
}

}  // namespace keldrix::core::common
