/*
 * Checks the CRC-32 routine and the binary header at the front of a Keldrix buffer: its byte
 * layout, the checks made on reading, and the patching done once the payload size is known. A
 * header is made, serialized and then finalized, which stores the payload length and a checksum of
 * the bytes before it. Tests that damage a field either keep the old checksum, so that the damage
 * is caught, or finalize again, to reach the checks that come after it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/Crc32.hpp"
#include "common/Header.hpp"
#include "common/LittleEndian.hpp"
#include "TestSupport.hpp"

namespace {

using namespace keldrix::core::common;
using keldrix::test::bytes;

std::vector<char> finishedHeader(ConfigWire wire, std::uint64_t payload) {
  std::vector<char> buffer;
  // The counts 1 to 5 all differ, so two swapped fields would show when the layout is read back.
  serializeHeader(makeHeader(wire, {0, 0, 0, 0}, 0, 1, 2, 3, 4, 5), buffer);
  finalizeHeader(buffer, payload);
  return buffer;
}

void expectError(const std::vector<char>& buffer, const std::string& message) {
  try {
    deserializeHeader(buffer);
    FAIL() << "expected: " << message;
  } catch (const std::runtime_error& error) {
    // Comparing what() with a std::string compares the text, not the pointer.
    EXPECT_EQ(error.what(), message);
  }
}

TEST(Crc32, MatchesTheStandardCheckValue) {
  const std::string text = "123456789";
  EXPECT_EQ(crc32(text.data(), text.size()), 0xCBF43926u);
}

TEST(Header, WritesTheVersionOneLayout) {
  const auto buffer = finishedHeader(ConfigWire::Config_1D_Tiny, 37);
  ASSERT_EQ(buffer.size(), 49u);
  // 0x31 is 49, the header's own length, stored low byte first at offset 6.
  EXPECT_EQ(keldrix::test::slice(buffer, 0, 13),
            bytes({'K', 'E', 'L', 'D', 0x01, 0x00, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(loadLittleEndian<8>(buffer.data() + 13), 37u);
  EXPECT_EQ(loadLittleEndian<4>(buffer.data() + 21), 0u);
  // Count i lies at 25 + 4 * i, so the fifth is at 41 and ends at 45, where the checksum begins.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(loadLittleEndian<4>(buffer.data() + 25 + 4 * i), i + 1u);
  EXPECT_EQ(loadLittleEndian<4>(buffer.data() + 45), crc32(buffer.data(), 45));

  const auto header = deserializeHeader(buffer);
  EXPECT_EQ(header.version, 1);
  EXPECT_EQ(header.header_length, 49);
  EXPECT_EQ(header.config, ConfigWire::Config_1D_Tiny);
  EXPECT_EQ(header.payload_length, 37u);
  EXPECT_EQ(header.pos_inf_count, 1u);
  EXPECT_EQ(header.nan_count, 5u);
}

TEST(Header, EveryChangedByteIsCaught) {
  const auto good = finishedHeader(ConfigWire::Config_2D_Precise, 14);
  // Stops at 45 because the checksum covers just the bytes before itself. It is not recomputed
  // after a flip.
  for (std::size_t at = 0; at < 45; ++at) {
    auto bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x40);
    EXPECT_THROW(deserializeHeader(bad), std::runtime_error) << "byte " << at;
  }
}

TEST(Header, ChecksComeInOrderWithTheirMessages) {
  const auto good = finishedHeader(ConfigWire::Config_1D_Fast, 0);
  expectError(keldrix::test::slice(good, 0, 48), "Buffer too small to contain Keldrix header");

  // Magic, version and length are changed without finalizing again: their own messages must
  // appear, not a checksum error, so these checks have to run first.
  auto magic = good;
  magic[0] = 'X';
  expectError(magic, "Invalid Keldrix magic bytes");

  auto version = good;
  storeLittleEndian<2>(version.data() + 4, 2);
  expectError(version, "Unsupported Keldrix version: 2");

  auto shortLength = good;
  storeLittleEndian<2>(shortLength.data() + 6, 48);
  expectError(shortLength, "header_length smaller than v1 minimum");

  auto longLength = good;
  // The 59 bytes present are enough for a 49-byte header but one short of the declared 60.
  longLength.resize(59);
  storeLittleEndian<2>(longLength.data() + 6, 60);
  expectError(longLength, "Buffer too small for declared header_length");

  auto wire = good;
  wire[8] = 0x03;
  // Makes the checksum match the changed byte, so that the wire lookup is what refuses it.
  finalizeHeader(wire, 0);
  expectError(wire, "Unknown config wire value: 0x03");
}

TEST(Header, VersionZeroAndLongerHeadersAreRead) {
  auto zero = finishedHeader(ConfigWire::Config_1D_Fast, 0);
  storeLittleEndian<2>(zero.data() + 4, 0);
  finalizeHeader(zero, 0);
  EXPECT_EQ(deserializeHeader(zero).version, 0);

  auto longer = finishedHeader(ConfigWire::Config_1D_Fast, 0);
  longer.resize(53);
  storeLittleEndian<2>(longer.data() + 6, 53);
  // With 53 bytes declared, the checksum moves to 53 - 4 = 49. The old one at 45 to 48 becomes
  // ordinary covered bytes.
  finalizeHeader(longer, 0);
  EXPECT_EQ(loadLittleEndian<4>(longer.data() + 49), crc32(longer.data(), 49));
  EXPECT_EQ(deserializeHeader(longer).header_length, 53);

  // A record of a longer header is written back as a 49-byte header.
  std::vector<char> rewritten;
  serializeHeader(deserializeHeader(longer), rewritten);
  finalizeHeader(rewritten, 0);
  EXPECT_EQ(deserializeHeader(rewritten).header_length, 49);
}

TEST(Header, FinalizeRefusesWhatCannotHoldTheCrc) {
  std::vector<char> tooShort(48, 0);
  EXPECT_THROW(finalizeHeader(tooShort, 0), std::runtime_error);

  // The lengths 0, 4 and 48 are under the 49-byte minimum, and 50 is one more than the buffer
  // holds. The payload length passed below is 7, not the stored 0, so a write made before the
  // refusal would show against the copy.
  for (std::uint16_t stored : {0, 4, 48, 50}) {
    auto buffer = finishedHeader(ConfigWire::Config_1D_Fast, 0);
    storeLittleEndian<2>(buffer.data() + 6, stored);
    const auto before = buffer;
    try {
      finalizeHeader(buffer, 7);
      FAIL() << "header_length " << stored;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Buffer too small to patch header");
    }
    EXPECT_EQ(buffer, before);
  }
}

TEST(Header, MakeHeaderAndConfigParamsRefuseUnknownWires) {
  EXPECT_THROW(makeHeader(static_cast<ConfigWire>(0x03), {}, 0, 0, 0, 0, 0, 0), std::runtime_error);
  KeldrixHeader header;
  header.config = static_cast<ConfigWire>(0x13);
  EXPECT_THROW(configParams(header), std::runtime_error);
  header.config = ConfigWire::Config_3D_Precise;
  const auto params = configParams(header);
  EXPECT_EQ(params.dims, 3);
  EXPECT_EQ(params.bit_length, 12);
}

}  // namespace
