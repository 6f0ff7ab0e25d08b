#pragma once

// The 49-byte buffer header (version 1), all integers little-endian, unaligned:
//
//   0  "KELD"            21 trie_count       37 neg_zero_count
//   4  version (u16)     25 pos_inf_count    41 nan_count
//   6  header_length     29 neg_inf_count    45 CRC-32 of bytes 0..44
//   8  config            33 pos_zero_count
//   9  data_types[4]
//  13  payload_length (u64): bytes after the header, end marker included
//
// Readers accept a longer header_length: the fields keep their offsets, the CRC covers
// bytes 0 .. header_length - 5 and sits at header_length - 4, the payload follows. Writers
// always write the 49-byte layout. Versions above 1 are refused.

#include <array>
#include <cstdint>
#include <vector>

#include "common/Config.hpp"

namespace keldrix::core::common {

inline constexpr std::uint16_t kHeaderVersion = 1;
inline constexpr std::uint16_t kHeaderLength = 49;

struct KeldrixHeader {
  std::uint16_t version = kHeaderVersion;
  std::uint16_t header_length = kHeaderLength;
  ConfigWire config = ConfigWire::Config_1D_Tiny;
  std::array<std::uint8_t, 4> data_types{};
  std::uint64_t payload_length = 0;
  std::uint32_t trie_count = 0;
  std::uint32_t pos_inf_count = 0;
  std::uint32_t neg_inf_count = 0;
  std::uint32_t pos_zero_count = 0;
  std::uint32_t neg_zero_count = 0;
  std::uint32_t nan_count = 0;
};

// Throws std::runtime_error "makeHeader: unknown config wire value" for an unregistered wire.
KeldrixHeader makeHeader(ConfigWire config, std::array<std::uint8_t, 4> data_types, std::uint32_t trie_count,
                         std::uint32_t pos_inf, std::uint32_t neg_inf, std::uint32_t pos_zero, std::uint32_t neg_zero,
                         std::uint32_t nan);

// Appends the 49 header bytes with a zero CRC; header_length is always written as 49.
void serializeHeader(const KeldrixHeader& header, std::vector<char>& out);

// Patches payload_length and the CRC-32 into a buffer that starts with a header.
void finalizeHeader(std::vector<char>& buffer, std::uint64_t payload_length);

// Parses and checks the header at the start of the buffer; throws std::runtime_error at the
// first failing check.
KeldrixHeader deserializeHeader(const std::vector<char>& buffer);

// How many leading bytes of a buffer deserializeHeader reads, given at least its first 49:
// the header_length they declare where that is longer, 49 otherwise.
std::size_t headerSpan(const std::vector<char>& prefix);

ConfigParams configParams(const KeldrixHeader& header);

}  // namespace keldrix::core::common
