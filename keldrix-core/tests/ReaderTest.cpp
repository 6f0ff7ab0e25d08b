/*
 * Checks that the reader turns generated buffers back into trees, and what state it is left in
 * afterwards. Each test generates a buffer, sometimes damages it, reads it and then looks at the
 * type index, the dimensions and the bit length the reader reports. One reader is often reused
 * within a test, because what a later read does to an earlier result is part of what is checked: a
 * bad payload clears it, while a bad header leaves it in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "common/LittleEndian.hpp"
#include "io/KeldrixReader.hpp"
#include "schema/trie1d/1DxF.hpp"
#include "schema/trie1d/1DxP.hpp"
#include "schema/trie1d/1DxT.hpp"
#include "schema/trie2d/2DxF.hpp"
#include "schema/trie2d/2DxP.hpp"
#include "schema/trie3d/3DxF.hpp"
#include "schema/trie3d/3DxP.hpp"
#include "schema/trie4d/4DxF.hpp"
#include "schema/trie4d/4DxP.hpp"
#include "TestSupport.hpp"

namespace {

using keldrix::core::common::ConfigWire;
using keldrix::core::common::finalizeHeader;
using keldrix::core::io::KeldrixReader;
using keldrix::test::slice;
using keldrix::test::view;

const std::vector<double> kValues = {1.5, -2.0, 0.25, std::numeric_limits<double>::quiet_NaN(), 1e6, 0.0};

// Returns the message of a refused read, or an empty string when the read succeeds. Exceptions
// other than std::runtime_error pass through and fail the test.
std::string readError(const std::vector<char>& buffer, KeldrixReader& reader) {
  try {
    reader.read(buffer);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

TEST(Reader, ReadsEveryReadableConfiguration) {
  const auto a = view(kValues);
  struct Case {
    std::vector<char> buffer;
    std::uint32_t dims, bitLength;
    int type;
  };
  const Case cases[] = {
      {generate_1DxT(a, true), 1, 13, 1}, {generate_1DxF(a, true), 1, 16, 2}, {generate_1DxP(a, true), 1, 20, 3},
      {generate_2DxF(a, a, true), 2, 10, 4}, {generate_2DxP(a, a, true), 2, 12, 5},
      {generate_3DxF(a, a, a, true), 3, 10, 6}, {generate_3DxP(a, a, a, true), 3, 12, 7},
  };
  for (const auto& c : cases) {
    KeldrixReader reader;
    reader.read(c.buffer);
    EXPECT_EQ(reader.getDims(), c.dims);
    EXPECT_EQ(reader.getBitLength(), c.bitLength);
    EXPECT_EQ(reader.heldTypeIndex(), c.type);
    // Takes the tree out of the reader. The variant keeps its index after that, so heldTypeIndex()
    // is what tells a held tree from one already handed over.
    const auto tree = reader.getType();
    EXPECT_EQ(static_cast<int>(tree.index()), c.type);
    EXPECT_EQ(reader.heldTypeIndex(), -1);  // handed over: same alternative, empty pointer
    EXPECT_EQ(static_cast<int>(reader.getType().index()), c.type);
  }
}

TEST(Reader, SkipsLongerHeadersAndIgnoresTrailingBytes) {
  const auto buffer = generate_1DxF(view(kValues), true);
  // The same buffer behind a 53-byte header: four more header bytes before the CRC.
  std::vector<char> longer(buffer.size() + 4, 0);
  // The old checksum at 45 to 48 is copied along as plain header bytes. Finalizing then writes the
  // new one at 49, just before the payload at 53.
  std::copy(buffer.begin(), buffer.begin() + 49, longer.begin());
  std::copy(buffer.begin() + 49, buffer.end(), longer.begin() + 53);
  keldrix::core::common::storeLittleEndian<2>(longer.data() + 6, 53);
  finalizeHeader(longer, buffer.size() - 49);
  KeldrixReader reader;
  reader.read(longer);
  EXPECT_EQ(reader.getHeader().header_length, 53);
  EXPECT_EQ(reader.heldTypeIndex(), 2);

  auto trailing = buffer;
  // The header still declares the original payload length, so the three extra bytes lie outside
  // the payload.
  trailing.insert(trailing.end(), {1, 2, 3});
  reader.read(trailing);
  EXPECT_EQ(reader.heldTypeIndex(), 2);
}

TEST(Reader, BadPayloadsThrowAndLeaveTheReaderEmpty) {
  const auto good = generate_3DxF(view(kValues), view(kValues), view(kValues), true);
  KeldrixReader reader;
  reader.read(good);

  auto badMarker = good;
  // The header checksum does not cover the payload, so the header still passes and the fault is
  // found while the tree is read. 0x20 in the message is the 3-D fast configuration.
  badMarker.back() = 0;
  EXPECT_NE(readError(badMarker, reader).find("Corrupt Keldrix payload for configuration 0x20"), std::string::npos);
  EXPECT_EQ(reader.heldTypeIndex(), -1);
  EXPECT_EQ(reader.getDims(), 0u);

  auto shortPayload = slice(good, 0, good.size() - 10);
  // Declares the shortened payload as its full length. Without this the read would be refused as
  // truncated before the tree is parsed.
  finalizeHeader(shortPayload, shortPayload.size() - 49);
  EXPECT_NE(readError(shortPayload, reader).find("Corrupt Keldrix payload"), std::string::npos);

  auto beyond = good;
  finalizeHeader(beyond, good.size());  // declares more payload than the buffer holds
  EXPECT_NE(readError(beyond, reader).find("Truncated Keldrix buffer"), std::string::npos);

  EXPECT_EQ(readError(slice(good, 0, 20), reader), "Buffer too small to contain Keldrix header");
}

// A header is checked before the held tree is given up, so the 1DxT tree read first is still
// there, unlike after a bad payload.
TEST(Reader, HeaderErrorsLeaveAnEarlierReadAlone) {
  KeldrixReader reader;
  reader.read(generate_1DxT(view(kValues), true));
  EXPECT_EQ(readError(std::vector<char>(10, 'K'), reader), "Buffer too small to contain Keldrix header");
  EXPECT_EQ(reader.heldTypeIndex(), 1);
}

TEST(Reader, ReadsFourDimensionalConfigurations) {
  const auto x = view(kValues);
  KeldrixReader reader;
  reader.read(generate_4DxF(x, x, x, x, true));
  EXPECT_EQ(reader.heldTypeIndex(), 8);
  // The second read replaces the 4DxF tree still held from the first.
  reader.read(generate_4DxP(x, x, x, x, true));
  EXPECT_EQ(reader.heldTypeIndex(), 9);
  EXPECT_EQ(reader.getDims(), 4u);
  EXPECT_EQ(reader.getBitLength(), 12u);
}

}  // namespace
