/*
 * Pins how doubles and floats become short bin keys and three-bit class codes. A table and a sweep
 * fix the values and widths of the scalar key functions, and the block versions must then match
 * the scalar keys over one shared set of probe values. The classification tests go from a value to
 * its code, then from codes to counters, dimension masks and value types. BitCodecTest decodes
 * several of the same keys, so a changed key here has a counterpart there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <typeinfo>
#include <vector>

#include "common/BinKeyLanes.hpp"
#include "common/BinKeys.hpp"
#include "common/Classification.hpp"

namespace {

struct KeyRow {
  std::uint64_t bits;
  // The mode changes the keys of some values only: 1.5 keys alike in both, while 0.5 with the mode
  // off gets 0x0C80, the key 0.25 has with it on.
  bool default_mode;
  // The 10- and 8-bit keys do not say on which side of one a value lies: 1.0 and 0.5 both give
  // 0x3C0 and 0xE0 in default mode, and only their class codes differ.
  std::uint32_t k13, k16, k20, k10, k8;
};

// Worked keys of sample values (the 16- and 20-bit keys share the 13-bit key's class).
const KeyRow kKeyTable[] = {
    {0x3FF8000000000000, true, 0x0500, 0x2800, 0x28000, 0x280, 0xE2},   // 1.5
    {0x3FF8000000000000, false, 0x0500, 0x2800, 0x28000, 0x280, 0xE2},  // 1.5
    {0x3FF0000000000000, true, 0x0780, 0x3C00, 0x3C000, 0x3C0, 0xE0},   // 1.0
    {0x3FE0000000000000, true, 0x0F80, 0x7C00, 0x7C000, 0x3C0, 0xE0},   // 0.5
    {0x3FE0000000000000, false, 0x0C80, 0x6400, 0x64000, 0x240, 0xE4},  // 0.5
    {0x3FD0000000000000, true, 0x0C80, 0x6400, 0x64000, 0x240, 0xE4},   // 0.25
    {0x3FD0000000000000, false, 0x0C00, 0x6000, 0x60000, 0x200, 0xE8},  // 0.25
    {0xC008000000000000, true, 0x14C0, 0xA600, 0xA6000, 0x260, 0xE6},   // -3.0
    {0x7E37E43C8800759C, true, 0x0079, 0x03C8, 0x03C8F, 0x03C, 0x1E},   // 1e300
    {0x01A56E1FC2F8F359, true, 0x0879, 0x43C8, 0x43C8A, 0x03C, 0x1E},   // 1e-300
    {0x01A56E1FC2F8F359, false, 0x0879, 0x43CA, 0x43CAA, 0x03C, 0x1E},  // 1e-300
    {0x0000000000000001, true, 0x087F, 0x43FC, 0x43FC0, 0x03F, 0x1F},   // smallest subnormal
    {0x0000000000000001, false, 0x087F, 0x43FE, 0x43FE0, 0x03F, 0x1F},  // smallest subnormal
};

TEST(BinKeys, WorkedTable) {
  for (const auto& row : kKeyTable) {
    SCOPED_TRACE(testing::Message() << std::hex << row.bits << " mode " << row.default_mode);
    EXPECT_EQ(createInternal13Bit(row.bits, row.default_mode), row.k13);
    EXPECT_EQ(createInternal16Bit(row.bits, row.default_mode), row.k16);
    EXPECT_EQ(createInternal20Bit(row.bits, row.default_mode), row.k20);
    EXPECT_EQ(createInternal10Bit(row.bits, row.default_mode), row.k10);
    EXPECT_EQ(createInternal8Bit(row.bits, row.default_mode), row.k8);
  }
}

TEST(BinKeys, SpecialValuesKeyToZeroAndEveryKeyFitsItsWidth) {
  // Zero is also a decodable 13-bit key, worth 2^512 in BitCodecTest, so a zero key alone does not
  // identify a special value.
  for (double special : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
    const auto bits = std::bit_cast<std::uint64_t>(special);
    for (bool mode : {true, false}) {
      EXPECT_EQ(createInternal13Bit(bits, mode), 0u);
      EXPECT_EQ(createInternal20Bit(bits, mode), 0u);
      EXPECT_EQ(createInternal10Bit(bits, mode), 0u);
      EXPECT_EQ(createInternal8Bit(bits, mode), 0u);
    }
  }
  // Sweep exponents and fractions of both signs.
  for (std::uint64_t b = 0; b < 2047; b += 7) {
    // The exponents stop at 2044, short of the 2047 that marks infinities and NaN. At exponent 0
    // these fractions give zero and the smallest and largest subnormals.
    for (std::uint64_t fraction : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0xFFFFFFFFFFFFF}}) {
      for (std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63}) {
        const std::uint64_t bits = sign | (b << 52) | fraction;
        for (bool mode : {true, false}) {
          EXPECT_LT(createInternal13Bit(bits, mode), 1u << 13);
          EXPECT_LT(createInternal16Bit(bits, mode), 1u << 16);
          EXPECT_LT(createInternal20Bit(bits, mode), 1u << 20);
          EXPECT_LT(createInternal10Bit(bits, mode), 1u << 10);
          EXPECT_LT(createInternal8Bit(bits, mode), 1u << 8);
        }
      }
    }
  }
}

TEST(BinKeys, Binary32TwinsUseTheirOwnClasses) {
  const auto oneAndHalf = std::bit_cast<std::uint32_t>(1.5f);
  // The shift binds before the mask, so this reads the class in bits 10 to 7. 1.5 has class 7 as a
  // float and 10 as a double, so a key must be decoded as the type it was made from.
  EXPECT_EQ(createInternal13Bit_32(oneAndHalf, true) >> 7 & 15u, 7u);
  EXPECT_EQ(createInternal13Bit(std::bit_cast<std::uint64_t>(1.5), true) >> 7 & 15u, 10u);
  EXPECT_EQ(createInternal10Bit_32(std::bit_cast<std::uint32_t>(1.0f), true), 0x3C0u);
  EXPECT_EQ(createInternal8Bit_32(std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()), true), 0u);
}

// Every exponent with fractions at the edges of the precision and saturation cuts, both
// signs, then random bit patterns; an odd count leaves a tail for the one-value loop.
std::vector<double> keyProbeValues() {
  // 2048 exponents, seven fractions and two signs give 28672 values, and the random ones bring
  // that to 48673, one more than a multiple of four. Exponent 2047 sends infinities and NaN
  // through the lanes too.
  std::vector<double> values;
  for (std::uint64_t b = 0; b <= 2047; ++b) {
    for (std::uint64_t fraction : {0x0ull, 0x1ull, 0x7FFFFFFFFFFFull, 0x800000000000ull, 0x1FC0000000000ull,
                                   0x8000000000000ull, 0xFFFFFFFFFFFFFull}) {
      for (std::uint64_t sign : {0x0ull, 0x8000000000000000ull}) {
        values.push_back(std::bit_cast<double>(sign | (b << 52) | fraction));
      }
    }
  }
  std::mt19937_64 random(11);
  for (int i = 0; i < 20001; ++i) values.push_back(std::bit_cast<double>(random()));
  return values;
}

// The block keys, four-lane and one-value, equal the keys of one value at a time.
template <class Keying>
void expectBlockKeysEqualOneByOne(const std::vector<double>& values) {
  SCOPED_TRACE(typeid(Keying).name());
  const auto n = static_cast<std::int32_t>(values.size());
  std::vector<std::uint32_t> expected(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) expected[i] = Keying::key(std::bit_cast<std::uint64_t>(values[i]));
  std::vector<std::uint32_t> keys(values.size());
  keldrix::core::detail::keyBlock<Keying>(values.data(), n, keys.data());
  EXPECT_EQ(keys, expected);
#if defined(__x86_64__)
  // The lane version is called directly, so the processor must be asked first: AVX2 instructions
  // would stop the process on one without them.
  if (keldrix::core::detail::hasAvx2()) {
    std::vector<std::uint32_t> lanes(values.size());
    const std::int32_t keyed = keldrix::core::detail::keyBlockAvx2<Keying>(values.data(), n, lanes.data());
    // Only whole groups are keyed, and the return value says how many values that covers: with
    // four lanes, 48673 / 4 * 4 = 48672. The comparison below stops there because the tail is left
    // to the caller.
    EXPECT_EQ(keyed, n / Keying::kLanes * Keying::kLanes);
    EXPECT_TRUE(std::equal(lanes.begin(), lanes.begin() + keyed, expected.begin()));
  }
#endif
}

TEST(BinKeys, BlockKeysEqualTheKeysOfOneValue) {
  using keldrix::core::detail::OneDimensionalKeying;
  using keldrix::core::detail::TleKeying;
  const auto values = keyProbeValues();
  // The keyings are types that no argument could reveal, so they are named explicitly on the
  // lambda's call operator, and the fold runs the check once for each.
  [&]<class... Keying>() { (expectBlockKeysEqualOneByOne<Keying>(values), ...); }
      .template operator()<OneDimensionalKeying<7, true>, OneDimensionalKeying<7, false>,
                           OneDimensionalKeying<10, true>, OneDimensionalKeying<10, false>,
                           OneDimensionalKeying<14, true>, OneDimensionalKeying<14, false>,
                           TleKeying<4, 6, true>, TleKeying<4, 6, false>, TleKeying<3, 5, true>,
                           TleKeying<3, 5, false>>();
}

TEST(Classification, SpecialValuesAreCountedInTheirCounters) {
  SpecialCounts counts;
  const double values[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(), 1.5, 5e-324};
  int special = 0;
  // Two zeros, two infinities and two NaNs make six. The subnormal 5e-324 has a zero exponent
  // field like 0.0, yet must not count as zero.
  for (double value : values) special += isSpecialCase(std::bit_cast<std::uint64_t>(value), counts);
  EXPECT_EQ(special, 6);
  EXPECT_EQ(counts.pos_zero, 1u);
  EXPECT_EQ(counts.neg_zero, 1u);
  EXPECT_EQ(counts.pos_inf, 1u);
  EXPECT_EQ(counts.neg_inf, 1u);
  EXPECT_EQ(counts.nan, 2u);

  SpecialCounts floats;
  EXPECT_TRUE(isSpecialCase_32(std::bit_cast<std::uint32_t>(-0.0f), floats));
  EXPECT_EQ(floats.neg_zero, 1u);
}

TEST(Classification, TleCodes) {
  // After NaN at 0, the codes go down the number line from positive infinity at 1 to negative
  // infinity at 7. One and minus one belong to the outer classes, 2 and 6, and both zeros share
  // code 4.
  const std::pair<double, std::uint8_t> cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 1},
      {1.0, 2}, {std::numeric_limits<double>::max(), 2}, {0.999, 3}, {5e-324, 3}, {0.0, 4}, {-0.0, 4},
      {-0.5, 5}, {-1.0, 6}, {-std::numeric_limits<double>::infinity(), 7}};
  for (auto [value, code] : cases) {
    EXPECT_EQ(setTLEComponents(std::bit_cast<std::uint64_t>(value)).code, code) << value;
  }
  EXPECT_EQ(setTLEComponents_32(std::bit_cast<std::uint32_t>(1e-45f)).code, 3);
  EXPECT_EQ(setTLEComponents_32(std::bit_cast<std::uint32_t>(-std::numeric_limits<float>::max())).code, 6);
  EXPECT_EQ(setTLEComponents_32(std::bit_cast<std::uint32_t>(-0.0f)).code, 4);
  EXPECT_EQ(setTLEComponents_32(std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN())).code, 0);
}

TEST(Classification, CountingFromTleCodes) {
  auto counts = std::make_unique<SpecialCounts>();
  // Codes 0, 1, 4 and 7 are the special ones. Code 4 has lost the sign of zero, so it is counted
  // in pos_zero and neg_zero stays 0, unlike in isSpecialCase, which sees the bits.
  const bool counted[8] = {true, true, false, false, true, false, false, true};
  for (std::uint8_t code = 0; code < 8; ++code) EXPECT_EQ(update_special_counts(TLE{code}, counts), counted[code]);
  EXPECT_EQ(counts->nan, 1u);
  EXPECT_EQ(counts->pos_inf, 1u);
  EXPECT_EQ(counts->pos_zero, 1u);
  EXPECT_EQ(counts->neg_inf, 1u);
  EXPECT_EQ(counts->neg_zero, 0u);

  std::unique_ptr<SpecialCounts> none;
  // Without counters the result is false even for NaN's code, so false does not prove a value
  // ordinary.
  EXPECT_FALSE(update_special_counts(TLE{0}, none));
}

TEST(Classification, CountersRefuseToWrap) {
  auto counts = std::make_unique<SpecialCounts>();
  counts->nan = 0xFFFFFFFF;
  EXPECT_THROW(update_special_counts(TLE{0}, counts), std::runtime_error);
  // The limit is tested before the increment, so the counter is still full after the exception.
  EXPECT_EQ(counts->nan, 0xFFFFFFFFu);
  SpecialCounts direct;
  direct.neg_zero = 0xFFFFFFFF;
  EXPECT_THROW(isSpecialCase(std::bit_cast<std::uint64_t>(-0.0), direct), std::runtime_error);
}

TEST(Classification, ActiveDimensionMasks) {
  // The result is a mask with a bit set for each ordinary value, not a number of dimensions. The
  // first dimension has the highest three bits and the highest mask bit: codes 2 and 4 give 0b10.
  EXPECT_EQ(getNumDims2D((2 << 3) | 4), 0b10u);
  EXPECT_EQ(getNumDims3D((0 << 6) | (4 << 3) | 7), 0u);
  EXPECT_EQ(getNumDims3D((2 << 6) | (5 << 3) | 3), 0b111u);
  EXPECT_EQ(getNumDims4D((6 << 9) | (1 << 6) | (3 << 3) | 0), 0b1010u);
}

TEST(Classification, DecodingHelpers) {
  // In groups of three bits 0x4A is 001 001 010, so the codes are 1, 1 and 2, first dimension
  // first.
  const auto parts = deconstructTLE(0x4A, 3);
  ASSERT_EQ(parts.dim_infos.size(), 3u);
  EXPECT_EQ(parts.special_count, 2u);
  EXPECT_TRUE(parts.dim_infos[0].is_special);
  EXPECT_EQ(parts.dim_infos[0].value_type, TLEValueType::PosInf);
  EXPECT_FALSE(parts.dim_infos[2].is_special);
  EXPECT_EQ(parts.dim_infos[2].code, 2u);
  EXPECT_EQ(parts.dim_infos[2].prefix, 0u);
  EXPECT_EQ(parts.dim_infos[2].value_type, TLEValueType::PositiveAtLeastOne);
  EXPECT_TRUE(deconstructTLE(0, 0).dim_infos.empty());

  EXPECT_EQ(getTLEValueType(9), TLEValueType::Invalid);
  EXPECT_THROW(getTLEEncoding(4), std::invalid_argument);
  // Prefixes exist for ordinary classes only and do not follow the order of the codes: prefix 3
  // stands for code 5, while code 6 has prefix 2.
  EXPECT_EQ(getTLEEncoding(3), 5u);
  EXPECT_EQ(getprependbits(TLE{6}), 2u);
  EXPECT_THROW(getprependbits(TLE{4}), std::invalid_argument);
  EXPECT_THROW(getPrefixForNonSpecialValueType(TLEValueType::Zero), std::invalid_argument);
  EXPECT_TRUE(std::isnan(getSpecialValue(TLEValueType::NaN).first));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(getSpecialValue(TLEValueType::NaN).second), 0x7FF8000000000000u);
  EXPECT_EQ(getSpecialValue(TLEValueType::NegInf).first, -std::numeric_limits<double>::infinity());
  EXPECT_THROW(getSpecialValue(TLEValueType::PositiveBelowOne), std::invalid_argument);
}

}  // namespace
