/*
 * Checks the two ways back from bin keys: splitting an interleaved number into the keys it was
 * made of, and rebuilding a floating-point value from one key. Interleaving puts the leading bits
 * of the keys ahead of their finer bits, and the inverses must return the same keys in the same
 * order. Rebuilding gives the value of a bin nearest zero, so it restores the bin rather than the
 * original number.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "common/BinKeys.hpp"
#include "common/BitCodec.hpp"

namespace {

TEST(Interleave, WorkedLayouts) {
  // The layout is four bits of each key, then six of each. In the last case 0x2B7 splits into 1010
  // and 110111, and 0x1C5 into 0111 and 000101, which join as 0xA7DC5.
  EXPECT_EQ(combine_chunks_10b(0x3FFu, 0u), 0xF0FC0u);
  EXPECT_EQ(combine_chunks_10b(0u, 0x3FFu), 0x0F03Fu);
  EXPECT_EQ(combine_chunks_10b(0x3FFul, 0x3FFul, 0x3FFul, 0x3FFul), 0xFFFFFFFFFFu);
  EXPECT_EQ(combine_chunks_8b(0xFFu, 0u), 0xE3E0u);
  EXPECT_EQ(combine_chunks_8b(0xFFu, 0xFFu, 0xFFu, 0xFFu), 0xFFFFFFFFu);
  // Here the first key's bits lie at 111 000 1 0 1111 0000, against 111 000 11111 00000 for
  // combine_chunks_8b, so each layout needs its own inverse.
  EXPECT_EQ(combine_chunks_8b_temp(0xFFu, 0u), 0xE2F0u);
  EXPECT_EQ(combine_chunks_10b(0x2B7u, 0x1C5u), 0xA7DC5u);
}

TEST(Interleave, OutOfRangeKeysGiveZero) {
  // 1024 is the first value that needs eleven bits. Two zero keys also combine to 0, so the result
  // does not tell a refusal from real input.
  EXPECT_EQ(combine_chunks_10b(1024u, 0u), 0u);
  EXPECT_EQ(combine_chunks_10b(1u, 2u, 1024u), 0u);
  EXPECT_EQ(combine_chunks_8b(0u, 256u), 0u);
  EXPECT_EQ(combine_chunks_8b(1u, 2u, 3u, 256u), 0u);
  EXPECT_EQ(combine_chunks_8b_temp(256u, 1u), 0u);
}

TEST(Interleave, InversesGiveTheKeysBack) {
  for (unsigned a = 0; a < 1024; a += 37) {
    for (unsigned b = 0; b < 1024; b += 41) {
      const unsigned c = (a * 7 + b) % 1024;
      const unsigned long d = (a + 3 * b) % 1024;
      EXPECT_EQ(reverse_combine_chunks_10b(combine_chunks_10b(a, b)), (std::array<std::uint32_t, 2>{a, b}));
      EXPECT_EQ(reverse_combine_chunks_10b_3(combine_chunks_10b(a, b, c)), (std::array<std::uint32_t, 3>{a, b, c}));
      EXPECT_EQ(reverse_combine_chunks_10b_4(combine_chunks_10b(a, b, c, d)),
                (std::array<std::uint32_t, 4>{a, b, c, static_cast<std::uint32_t>(d)}));
      const unsigned x = a % 256, y = b % 256, z = c % 256;
      EXPECT_EQ(reverse_combine_chunks_8b(combine_chunks_8b(x, y)), (std::array<std::uint32_t, 2>{x, y}));
      EXPECT_EQ(reverse_combine_chunks_8b_3(combine_chunks_8b(x, y, z)), (std::array<std::uint32_t, 3>{x, y, z}));
      EXPECT_EQ(reverse_combine_chunks_8b_4(combine_chunks_8b(x, y, z, x)), (std::array<std::uint32_t, 4>{x, y, z, x}));
      EXPECT_EQ(reverse_combine_chunks_8b_temp(combine_chunks_8b_temp(x, y)), (std::array<std::uint32_t, 2>{x, y}));
    }
  }
}

TEST(Interleave, WideKeysAreRefusedByThePreciseInverses) {
  testing::internal::CaptureStderr();
  // 0x100000 is 2^20, the first number too wide for two 10-bit keys. The zeros returned look like
  // a real result, so only the message on stderr shows the refusal.
  EXPECT_EQ(reverse_combine_chunks_10b(0x100000), (std::array<std::uint32_t, 2>{0, 0}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: result exceeds 20 bits.\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(reverse_combine_chunks_10b_3(0x40000000), (std::array<std::uint32_t, 3>{0, 0, 0}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: result exceeds 30 bits.\n");
}

TEST(Reconstruct, WorkedRepresentations) {
  struct Case {
    std::uint32_t rep;
    int bits;
    double value;
  };
  // In class 0 each step of the low seven bits is worth four powers of two: 0x0079 ends in 121, so
  // 512 + 4 * 121 gives 2^996. In the 12-bit form two bits stand ahead of the 10-bit key, which is
  // how 0x3C0 and 0x7C0 differ. The last row shows that bits above the stated length are ignored.
  const Case cases[] = {
      {0x0780, 13, 1.0},
      {0x1780, 13, -1.0},
      {0x0F80, 13, 0.5},
      {0x0500, 13, 1.5},
      {0x0C80, 13, 0.25},
      {0x0000, 13, std::ldexp(1.0, 512)},
      {0x007F, 13, std::ldexp(1.0, 1020)},
      {0x0800, 13, std::ldexp(1.0, -513)},
      {0x43FFF, 20, std::bit_cast<double>(std::uint64_t{0x000F800000000000})},
      {0x43FC, 16, 0.0},
      {0x3C0, 12, 1.0},
      {0x7C0, 12, 0.5},
      {0x2800, 16, 1.5},
      {0x28000, 20, 1.5},
      {0x0079, 13, std::ldexp(1.0, 996)},
      {0x0879, 13, std::ldexp(1.0, -997)},
      {0x2780, 13, 1.0},
  };
  for (const auto& c : cases) EXPECT_EQ(reConstruct<double>(c.rep, c.bits), c.value) << std::hex << c.rep;
  EXPECT_EQ(reConstruct<float>(0x0500, 13), 1.0625f);
}

TEST(Reconstruct, RefusesOtherLengths) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(reConstruct<double>(0, 10), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid bit length\n");
}

TEST(Reconstruct, DecodesEveryKeyToTheBottomOfItsBin) {
  for (double value : {1.0, 1.37, 3.14159, 1e10, 123456.789, 0.75, -2.5, -0.6}) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // The key must come from default mode, because reConstruct is not told the mode: 0.5 keyed
    // with the mode off is 0x0C80, which decodes to 0.25.
    const double bottom = reConstruct<double>(createInternal20Bit(bits, true), 20);
    // Magnitudes are compared because the bottom of a negative bin is its end nearest zero, above
    // the value itself.
    EXPECT_LE(std::fabs(bottom), std::fabs(value));
    EXPECT_EQ(createInternal20Bit(std::bit_cast<std::uint64_t>(bottom), true), createInternal20Bit(bits, true));
  }
  EXPECT_EQ(internalRepToIEEE(0x3FF8000000000000), 1.5);
  EXPECT_EQ(internalRepToIEEE_32(0x3FC00000), 1.5f);
}

}  // namespace
