/*
 * Checks the building blocks of a serialized trie at byte level: packed counts, the bounds-checked
 * cursor, presence bitmaps and the end marker. Counts are stored without their zeros, so a reader
 * has to know from elsewhere how many values to expect, and a bitmap can name the slots they
 * belong to. The readers move an offset that the caller passes in, and the tests pin where it
 * stands after success and after several kinds of short or wrong input.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "serdes/BooleanArray.hpp"
#include "serdes/Count.hpp"
#include "serdes/EOF.hpp"
#include "TestSupport.hpp"
#include "trie/RecordBlocks.hpp"
#include "trie/TrieNode.hpp"

namespace {

using keldrix::test::bytes;

TEST(Counts, PacksNonZeroValuesAtTheLargestWidth) {
  struct Case {
    std::vector<std::uint32_t> counts;
    std::vector<char> block;
  };
  std::vector<std::uint32_t> oneToNine(9);
  std::iota(oneToNine.begin(), oneToNine.end(), 1u);
  // The first byte is the width of the largest count, and the values follow from the lowest bit
  // up. For 5, 0, 3 the width is 3 and the zero is dropped: 5 + (3 << 3) = 0x1D. In the last case
  // nine bits are needed, so a second byte appears although its one used bit is zero.
  const Case cases[] = {
      {{5, 0, 3}, bytes({0x03, 0x1D})},
      {oneToNine, bytes({0x04, 0x21, 0x43, 0x65, 0x87, 0x09})},
      {{0xFFFFFFFF}, bytes({0x20, 0xFF, 0xFF, 0xFF, 0xFF})},
      {std::vector<std::uint32_t>(256, 0), bytes({0x01})},
      {{}, bytes({0x01})},
      {{0, 3, 0, 5}, bytes({0x03, 0x2B})},
      {{1, 5, 2}, bytes({0x03, 0xA9, 0x00})},
  };
  for (const auto& c : cases) EXPECT_EQ(serializeCounts(c.counts.data(), c.counts.size()), c.block);
}

TEST(Counts, MinimumBits) {
  // Zero still takes one bit, so an all-zero block has width byte 1 and width 0 can be treated as
  // corrupt. 300 lies between 2^8 and 2^9 and takes nine.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {300, 9}, {0xFFFFFFFF, 32}};
  for (auto [value, bits] : cases) EXPECT_EQ(minimumBits(value), bits) << value;
}

TEST(Counts, ReadsBackAndStopsAtTheEnd) {
  const auto block = bytes({0x04, 0x21, 0x43, 0x65, 0x87, 0x09});
  std::uint64_t offset = 0;
  auto values = deserializeCounts(block, offset, 9);
  ASSERT_TRUE(values);
  EXPECT_EQ(*values, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(offset, 6u);

  offset = 0;
  // Nine 4-bit values fill 36 of the 40 bits, so a tenth fits in the padding and is read as 0
  // without an error. An eleventh would need a sixth byte and fails. The caller's count therefore
  // has to be exact.
  values = deserializeCounts(block, offset, 10);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->back(), 0u);  // from the padding bits of the last byte

  offset = 0;
  EXPECT_FALSE(deserializeCounts(block, offset, 11));

  offset = block.size();
  EXPECT_FALSE(deserializeCounts(block, offset, 1));
  EXPECT_EQ(offset, block.size());
}

TEST(Counts, ZeroValuesIsAnEmptySuccessAndBadWidthsAreCorrupt) {
  std::uint64_t offset = 0;
  const auto none = deserializeCounts(bytes({0x01}), offset, 0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(offset, 1u);

  for (int width : {0, 33, 64, 255}) {
    offset = 0;
    // Nine bytes follow the width, enough for one value of 33 or 64 bits, so those two are refused
    // for their width and not for a lack of data.
    EXPECT_FALSE(deserializeCounts(bytes({width, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}), offset, 1))
        << width;
  }
}

// At the buffer's end and followed by set bits: values are read whole, and no bit after the
// block reaches them.
TEST(Counts, RoundTripAtEveryWidth) {
  for (unsigned width = 1; width <= 32; ++width) {
    // Shifting a 32-bit one by 32 is undefined in C++, so the full width has its own branch.
    const std::uint32_t top = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    const std::vector<std::uint32_t> counts = {top, 0, 1, top / 2 + 1, 0, top, 1};
    const auto block = serializeCounts(counts.data(), counts.size());
    EXPECT_EQ(static_cast<unsigned char>(block[0]), width);
    for (std::size_t trailing : {0, 9}) {
      auto buffer = block;
      buffer.insert(buffer.end(), trailing, static_cast<char>(0xFF));
      std::uint64_t offset = 0;
      // Five is the number of non-zero counts among the seven. At width 1, top and top / 2 + 1 are
      // both 1, so this holds there as well.
      const auto values = deserializeCounts(buffer, offset, 5);
      ASSERT_TRUE(values);
      EXPECT_EQ(*values, (std::vector<std::uint32_t>{top, 1, top / 2 + 1, top, 1})) << width << " " << trailing;
      EXPECT_EQ(offset, block.size());
    }
  }
}

TEST(Counts, CountsBeyondAnyBufferAreAShortBlock) {
  // n * width overflows for the larger n: the block is short, never wrapped into a small size.
  const auto block = bytes({0x20, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
  // The block holds two 32-bit values, so three are too many. For 2^59 the product with 32 is
  // 2^64, which wraps to 0 and would seem to fit.
  for (std::uint64_t n : {std::uint64_t{3}, std::uint64_t{1} << 59, std::uint64_t{1} << 62, ~std::uint64_t{0}}) {
    std::uint64_t offset = 0;
    EXPECT_FALSE(deserializeCounts(block, offset, n)) << n;
  }
}

TEST(Cursor, RefusesReadsPastTheEndAndStaysPut) {
  const std::vector<char> buffer(10, 0);
  struct Case {
    std::size_t offset, take;
    bool taken;
  };
  // Taking nothing at the very end succeeds with a non-null pointer, while an offset already past
  // the end fails even for zero bytes. In the last case 3 plus the largest size wraps to 2, so a
  // plain sum would pass the check.
  const Case cases[] = {{0, 10, true}, {0, 11, false}, {4, 6, true},  {4, 7, false},
                        {10, 0, true}, {10, 1, false}, {12, 0, false}, {3, ~std::size_t{0}, false}};
  for (const auto& c : cases) {
    keldrix::core::serdes::PayloadCursor in(buffer, c.offset);
    const auto* at = in.take(c.take);
    EXPECT_EQ(at != nullptr, c.taken) << c.offset << " + " << c.take;
    EXPECT_EQ(in.offset(), c.taken ? c.offset + c.take : c.offset);
  }
}

TEST(Bitmap, WritesWordsLittleEndianAndReadsThemBack) {
  BooleanArray bits(4);
  bits.set(40, true);
  EXPECT_EQ(bits.count(), 1u);
  const auto block = serializeCompactBooleanArray(bits);
  ASSERT_EQ(block.size(), 32u);
  // Bit 40 is bit 0 of byte 5, counted from the lowest byte.
  EXPECT_EQ(keldrix::test::slice(block, 0, 8), bytes({0, 0, 0, 0, 0, 0x01, 0, 0}));

  std::uint64_t offset = 0;
  const auto words = deserializeCompactBooleanArray(block, offset, 4);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[0], std::uint64_t{1} << 40);
  EXPECT_EQ(BooleanArray(words).count(), 1u);
  EXPECT_EQ(offset, 32u);

  bits.set(40, false);
  EXPECT_FALSE(bits.get(40));
}

TEST(Bitmap, ShortBlockGivesNothingAndConsumesWholeWords) {
  const std::vector<char> block(20, 0);
  std::uint64_t offset = 0;
  EXPECT_TRUE(deserializeCompactBooleanArray(block, offset, 4).empty());
  // Four words need 32 bytes. The two whole words in the 20 are consumed before the read fails, so
  // unlike the cursor's, this offset moves on failure.
  EXPECT_EQ(offset, 16u);

  offset = 0;
  EXPECT_TRUE(deserializeCompactBooleanArray(block, offset, std::uint64_t{1} << 60).empty());
}

// A node's presence words, gathered sixteen counts at a time, name exactly its non-zero
// counts: every level size, counts at the edges of each group of sixteen and of each word,
// and large counts that a signed or narrowed comparison would get wrong.
TEST(Bitmap, PresenceOfCountsNamesExactlyTheNonZeroCounts) {
  std::mt19937 random(7);
  const auto check = [&]<std::size_t Slots>() {
    for (int fill = 0; fill < 20; ++fill) {
      std::array<std::uint32_t, Slots> counts{};
      for (std::size_t slot = 0; slot < Slots; ++slot) {
        const bool edge = slot % 16 == 0 || slot % 16 == 15 || slot % 64 == 63;
        // The first and last slots of a group are filled half the time and others one time in
        // seven, so both full and empty edges turn up. A third of the filled slots have the top
        // bit set, which a signed comparison would take for negative.
        if (random() % (edge ? 2 : 7) == 0) counts[slot] = random() % 3 == 0 ? 0x80000000u + slot : 1 + slot;
      }
      const auto words = keldrix::core::detail::presenceOfCounts(counts);
      for (std::size_t slot = 0; slot < Slots; ++slot) {
        ASSERT_EQ((words[slot / 64] >> (slot % 64)) & 1, counts[slot] != 0) << Slots << " slots, slot " << slot;
      }
    }
  };
  check.operator()<32>();
  check.operator()<64>();
  check.operator()<256>();
  check.operator()<1024>();
  check.operator()<4096>();
}

TEST(EndMarker, IsRecognisedOnlyWhole) {
  std::uint64_t offset = 0;
  EXPECT_TRUE(verifyEndOfFileMarker(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x00}), offset));
  EXPECT_EQ(offset, 4u);

  offset = 0;
  EXPECT_FALSE(verifyEndOfFileMarker(bytes({0xFF, 0xFF, 0xFF, 0xFE}), offset));
  EXPECT_EQ(offset, 0u);

  // From offset 1 only three bytes remain, so the marker is refused though each of them matches.
  offset = 1;
  EXPECT_FALSE(verifyEndOfFileMarker(bytes({0xFF, 0xFF, 0xFF, 0xFF}), offset));
  EXPECT_EQ(offset, 1u);
}

}  // namespace
