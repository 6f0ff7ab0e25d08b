#pragma once

// Value classification: the special-value test and counters of one build, the 3-bit TLE
// class code of a value, active-dimension masks of a TLE root index and their decoding.
// Everything works on IEEE-754 bit patterns; Float, Int32 and Int64 inputs are converted
// to binary64 first, so their keys and classes equal those of the same double.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

struct SpecialCounts {
  std::uint32_t pos_inf = 0;
  std::uint32_t neg_inf = 0;
  std::uint32_t pos_zero = 0;  // multi-dimensional builds count zeros of both signs here
  std::uint32_t neg_zero = 0;
  std::uint32_t nan = 0;
};

// One TLE class code in the low three bits:
// 0 NaN, 1 +inf, 2 positive >= 1, 3 positive < 1, 4 zero, 5 negative < 1, 6 negative >= 1, 7 -inf.
struct TLE {
  std::uint8_t code = 0;
};

enum class TLEValueType : std::uint32_t {
  NaN = 0,
  PosInf = 1,
  NegInf = 2,
  Zero = 3,
  PositiveAtLeastOne = 4,
  PositiveBelowOne = 5,
  NegativeAtLeastOne = 6,
  NegativeBelowOne = 7,
  Invalid = 8,
};

struct TLEDimInfo {
  bool is_special = false;
  std::uint32_t code = 0;
  std::uint32_t prefix = 0;
  TLEValueType value_type = TLEValueType::Invalid;
};

struct TLEDeconstruction {
  std::vector<TLEDimInfo> dim_infos;
  std::uint32_t special_count = 0;
};

namespace keldrix::core::detail {

inline constexpr std::uint64_t kMagnitudeMask64 = 0x7FFFFFFFFFFFFFFFull;
inline constexpr std::uint64_t kInfinityBits64 = 0x7FF0000000000000ull;
inline constexpr std::uint64_t kOneBits64 = 0x3FF0000000000000ull;
inline constexpr std::uint32_t kMagnitudeMask32 = 0x7FFFFFFFu;
inline constexpr std::uint32_t kInfinityBits32 = 0x7F800000u;
inline constexpr std::uint32_t kOneBits32 = 0x3F800000u;

// TLE code of the non-special classes, indexed by the prefix (sign << 1) | below-one.
inline constexpr std::uint8_t kCodeOfPrefix[4] = {2, 3, 6, 5};

// Codes 2, 3, 5 and 6 are finite and non-zero ("active"); 0, 1, 4 and 7 are special.
constexpr bool isActiveCode(std::uint32_t code) { return (0x6Cu >> (code & 7u)) & 1u; }

// A counter that would pass 2^32 - 1 is refused rather than wrapped.
inline void countOne(std::uint32_t& counter) {
  if (counter == UINT32_MAX) throw std::runtime_error("Special value counter overflow: more than 4294967295 values");
  ++counter;
}

template <class Bits>
constexpr std::uint8_t tleCode(Bits magnitude, bool negative, Bits infinity, Bits one) {
  if (magnitude == 0) return 4;
  if (magnitude >= infinity) return magnitude > infinity ? 0 : (negative ? 7 : 1);
  return kCodeOfPrefix[(unsigned{negative} << 1) | unsigned{magnitude < one}];
}

constexpr std::uint8_t tleCode64(std::uint64_t bits) {
  return tleCode<std::uint64_t>(bits & kMagnitudeMask64, bits >> 63, kInfinityBits64, kOneBits64);
}

// Counts the special value of a TLE code; multi-dimensional builds count every zero as +0.
inline void countSpecialCode(std::uint32_t code, SpecialCounts& counts) {
  switch (code & 7u) {
    case 0: countOne(counts.nan); break;
    case 1: countOne(counts.pos_inf); break;
    case 4: countOne(counts.pos_zero); break;
    case 7: countOne(counts.neg_inf); break;
    default: break;
  }
}

template <class Bits>
inline bool countIfSpecial(Bits magnitude, bool negative, Bits infinity, SpecialCounts& counts) {
  if (magnitude == 0) {
    countOne(negative ? counts.neg_zero : counts.pos_zero);
    return true;
  }
  if (magnitude < infinity) return false;
  if (magnitude > infinity) {
    countOne(counts.nan);
  } else {
    countOne(negative ? counts.neg_inf : counts.pos_inf);
  }
  return true;
}

// Mask of the active dimensions of a TLE root index over `dims` dimensions; bit 0 belongs
// to the last dimension (the lowest three index bits).
constexpr std::uint32_t activeMask(std::uint32_t index, unsigned dims) {
  std::uint32_t mask = 0;
  for (unsigned i = 0; i < dims; ++i) mask |= std::uint32_t{isActiveCode(index >> (3 * i))} << i;
  return mask;
}

}  // namespace keldrix::core::detail

// True for NaN, +-inf and +-0 after counting the value (-0 in neg_zero); false for a finite non-zero value.
inline bool isSpecialCase(std::uint64_t bits, SpecialCounts& counts) {
  using namespace keldrix::core::detail;
  return countIfSpecial<std::uint64_t>(bits & kMagnitudeMask64, bits >> 63, kInfinityBits64, counts);
}

inline bool isSpecialCase_32(std::uint32_t bits, SpecialCounts& counts) {
  using namespace keldrix::core::detail;
  return countIfSpecial<std::uint32_t>(bits & kMagnitudeMask32, bits >> 31, kInfinityBits32, counts);
}

inline TLE setTLEComponents(std::uint64_t bits) { return TLE{keldrix::core::detail::tleCode64(bits)}; }

inline TLE setTLEComponents_32(std::uint32_t bits) {
  using namespace keldrix::core::detail;
  return TLE{tleCode<std::uint32_t>(bits & kMagnitudeMask32, bits >> 31, kInfinityBits32, kOneBits32)};
}

// Counts a special TLE code (every zero as +0); false for the active codes or without counters.
bool update_special_counts(const TLE& tle, std::unique_ptr<SpecialCounts>& counts);

std::uint32_t getNumDims2D(std::uint32_t index);
std::uint32_t getNumDims3D(std::uint32_t index);
std::uint32_t getNumDims4D(std::uint32_t index);

std::uint32_t getprependbits(const TLE& tle);
std::uint32_t getTLEEncoding(std::uint32_t prefix);
TLEValueType getTLEValueType(std::uint32_t code);
std::uint32_t getPrefixForNonSpecialValueType(TLEValueType type);
std::pair<double, double> getSpecialValue(TLEValueType type);
TLEDeconstruction deconstructTLE(std::uint32_t index, std::uint32_t dims);

inline double int32_to_double(std::int32_t value) { return static_cast<double>(value); }
inline double int64_to_double(std::int64_t value) { return static_cast<double>(value); }
inline float int32_to_float(std::int32_t value) { return static_cast<float>(value); }
inline float int64_to_float(std::int64_t value) { return static_cast<float>(value); }
