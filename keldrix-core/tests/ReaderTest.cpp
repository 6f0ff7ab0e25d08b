#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <unistd.h>

#include "common/LittleEndian.hpp"
#include "io/KeldrixReader.hpp"
#include "io/KeldrixWriter.hpp"
#include "schema/trie1d/1DxT.hpp"
#include "TestSupport.hpp"

namespace {

using keldrix::core::common::ConfigWire;
using keldrix::core::common::finalizeHeader;
using keldrix::core::io::KeldrixReader;
using keldrix::core::io::KeldrixWriter;
using keldrix::test::slice;
using keldrix::test::view;

const std::vector<double> kValues = {1.5, -2.0, 0.25, std::numeric_limits<double>::quiet_NaN(), 1e6, 0.0};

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
  std::copy(buffer.begin(), buffer.begin() + 49, longer.begin());
  std::copy(buffer.begin() + 49, buffer.end(), longer.begin() + 53);
  keldrix::core::common::storeLittleEndian<2>(longer.data() + 6, 53);
  finalizeHeader(longer, buffer.size() - 49);
  KeldrixReader reader;
  reader.read(longer);
  EXPECT_EQ(reader.getHeader().header_length, 53);
  EXPECT_EQ(reader.heldTypeIndex(), 2);

  auto trailing = buffer;
  trailing.insert(trailing.end(), {1, 2, 3});
  reader.read(trailing);
  EXPECT_EQ(reader.heldTypeIndex(), 2);
}

TEST(Reader, BadPayloadsThrowAndLeaveTheReaderEmpty) {
  const auto good = generate_3DxF(view(kValues), view(kValues), view(kValues), true);
  KeldrixReader reader;
  reader.read(good);

  auto badMarker = good;
  badMarker.back() = 0;
  EXPECT_NE(readError(badMarker, reader).find("Corrupt Keldrix payload for configuration 0x20"), std::string::npos);
  EXPECT_EQ(reader.heldTypeIndex(), -1);
  EXPECT_EQ(reader.getDims(), 0u);

  auto shortPayload = slice(good, 0, good.size() - 10);
  finalizeHeader(shortPayload, shortPayload.size() - 49);
  EXPECT_NE(readError(shortPayload, reader).find("Corrupt Keldrix payload"), std::string::npos);

  auto beyond = good;
  finalizeHeader(beyond, good.size());  // declares more payload than the buffer holds
  EXPECT_NE(readError(beyond, reader).find("Truncated Keldrix buffer"), std::string::npos);

  EXPECT_EQ(readError(slice(good, 0, 20), reader), "Buffer too small to contain Keldrix header");
}

TEST(Reader, HeaderErrorsLeaveAnEarlierReadAlone) {
  KeldrixReader reader;
  reader.read(generate_1DxT(view(kValues), true));
  EXPECT_EQ(readError(std::vector<char>(10, 'K'), reader), "Buffer too small to contain Keldrix header");
  EXPECT_EQ(reader.heldTypeIndex(), 1);
}

TEST(Reader, FourDimensionalConfigurationsAreNotReadYet) {
  auto buffer = generate_1DxT(view(kValues), true);
  buffer[8] = static_cast<char>(ConfigWire::Config_4D_Precise);
  finalizeHeader(buffer, buffer.size() - 49);
  KeldrixReader reader;
  EXPECT_EQ(readError(buffer, reader), "Reading 4DxP buffers is not built yet");
  EXPECT_THROW(generate_4DxF(view(kValues), view(kValues), view(kValues), view(kValues), true), std::runtime_error);
}

class Writer : public testing::Test {
 protected:
  std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("keldrix-writer-" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(directory); }
  void TearDown() override { std::filesystem::remove_all(directory); }
  std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(Writer, WritesAndTruncates) {
  const auto path = directory / "buffer.keld";
  const auto buffer = generate_1DxP(view(kValues), true);
  KeldrixWriter::Write(std::vector<char>(500, 'x'), path);
  KeldrixWriter::Write(buffer, path);
  EXPECT_EQ(contents(path), std::string(buffer.begin(), buffer.end()));
  KeldrixWriter::Write({}, path);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(Writer, FailuresNameThePath) {
  const auto path = (directory / "missing" / "buffer.keld").string();
  try {
    KeldrixWriter::Write({1, 2}, path);
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to open file for writing. Path: " + path);
  }
  EXPECT_THROW(KeldrixWriter::Write({1}, (directory / "a").string() + std::string(1, '\0') + "b"),
               std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(directory / "a"));
}

}  // namespace
