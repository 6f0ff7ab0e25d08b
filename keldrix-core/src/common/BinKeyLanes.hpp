#pragma once

// The bin keys of a block of binary64 values, several at a time on x86-64 processors with AVX2
// (chosen at run time: four 1-D keys, eight multi-dimensional ones), one at a time elsewhere. A
// keying names the key: the 1-D keying equals oneDimensionalKey but gives a NaN, infinity or zero
// kSpecialKey, so that the caller counts it by its kind; the multi-dimensional keying gives a
// value's TLE code beside its multiDimensionalKey, so that a row is classified and keyed from its
// values' words alone.
//
// The lane forms have no branch. AVX2 has no 64-bit leading-zero count, so the leading
// one of the magnitude word W = e * 2^52 + f is found through the FPU: a lane x below 2^52,
// placed in the fraction of 2^52 and less 2^52, is x as an exact double, whose exponent is
// floor(log2 x). W's leading one is then 52 + floor(log2 e) for e > 0, floor(log2 f) else.

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/BinKeys.hpp"
#include "common/Classification.hpp"

namespace keldrix::core::detail {

#if defined(__x86_64__)

using U64x4 = std::uint64_t __attribute__((vector_size(32)));
using I64x4 = std::int64_t __attribute__((vector_size(32)));
using F64x4 = double __attribute__((vector_size(32)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using U32x8 = std::uint32_t __attribute__((vector_size(32)));
using I32x8 = std::int32_t __attribute__((vector_size(32)));
using F32x8 = float __attribute__((vector_size(32)));

#define KELDRIX_AVX2_INLINE [[gnu::target("avx2"), gnu::always_inline]] inline

// The lanes' bits as another vector type of the same size.
template <class To, class From>
KELDRIX_AVX2_INLINE To lanesAs(From lanes) {
  return __builtin_bit_cast(To, lanes);
}

// floor(log2 x) of every lane, for 0 < x < 2^52; -1023 for x = 0.
KELDRIX_AVX2_INLINE I64x4 floorLog2Lanes(U64x4 x) {
  const F64x4 exact = lanesAs<F64x4>(x | 0x4330000000000000ull) - 0x1p52;
  return lanesAs<I64x4>(lanesAs<U64x4>(exact) >> 52) - 1023;
}

// Binary64's constants as lane values (lanes compare as signed: every compared quantity is small).
inline constexpr std::int64_t kBiasLane = Binary64::kBias;
inline constexpr std::int64_t kExponentMaxLane = Binary64::kExponentMax;

KELDRIX_AVX2_INLINE I64x4 biasedExponentLanes(U64x4 bits) {
  return lanesAs<I64x4>((bits >> Binary64::kFractionBits) & Binary64::kExponentMax);
}

// (class << P) | precision of four values for a C-bit class.
template <unsigned C, unsigned P, bool DefaultMode>
KELDRIX_AVX2_INLINE I64x4 classAndPrecisionLanes(U64x4 bits) {
  constexpr std::int64_t kSaturation = MagnitudeClasses<Binary64, C>::kSaturation;
  constexpr std::int64_t kLowestLead = MagnitudeClasses<Binary64, C>::kLowestLead;
  constexpr std::int64_t kBelowOneBase = belowOneBase<Binary64>(DefaultMode);
  const I64x4 b = biasedExponentLanes(bits);
  const U64x4 fraction = bits & ((std::uint64_t{1} << Binary64::kFractionBits) - 1);
  const I64x4 e = b >= kBiasLane ? b - kBiasLane : kBelowOneBase - b;
  const U64x4 word = (lanesAs<U64x4>(e) << Binary64::kFractionBits) | fraction;
  const I64x4 lead = e != 0 ? Binary64::kFractionBits + floorLog2Lanes(lanesAs<U64x4>(e)) : floorLog2Lanes(fraction);
  const I64x4 saturated = lead < kLowestLead;
  const I64x4 shift = saturated ? kLowestLead - P : lead - P;
  const I64x4 precision = lanesAs<I64x4>(word >> lanesAs<U64x4>(shift)) & ((1 << P) - 1);
  return ((saturated ? kSaturation : Binary64::kTop - lead) << P) | precision;
}

KELDRIX_AVX2_INLINE U32x4 narrowLanes(I64x4 lanes) { return __builtin_convertvector(lanes, U32x4); }

#endif

// 1-D keys: sign, below-one flag, 4-bit class, P precision bits; kSpecialKey for specials.
template <unsigned P, bool DefaultMode>
struct OneDimensionalKeying {
  static std::uint32_t key(std::uint64_t bits) {
    return isActiveCode(tleCode64(bits)) ? oneDimensionalKey<Binary64, P>(bits, DefaultMode) : kSpecialKey;
  }
#if defined(__x86_64__)
  static constexpr std::int32_t kLanes = 4;

  // The keys of the four values at `values`.
  KELDRIX_AVX2_INLINE static U32x4 keys(const double* values) {
    U64x4 bits;
    std::memcpy(&bits, values, sizeof(bits));
    const I64x4 b = biasedExponentLanes(bits);
    constexpr unsigned C = kOneDimensionalClassBits;
    const I64x4 key = (lanesAs<I64x4>(bits >> 63) << (P + C + 1)) | ((b < kBiasLane) & (1 << (P + C))) |
                      classAndPrecisionLanes<C, P, DefaultMode>(bits);
    const I64x4 special = (b == kExponentMaxLane) | (lanesAs<I64x4>(bits << 1) == 0);
    return narrowLanes(special ? -1 : key);
  }
#endif
};

// A multi-dimensional value's TLE word: its TLE code from bit kTleCodeShift up and, below,
// its key (C-bit class, P precision bits) when the value is active, 0 when it is special.
inline constexpr unsigned kTleCodeShift = 16;
inline constexpr std::uint32_t kTleKeyMask = (1u << kTleCodeShift) - 1;

// The lanes read the high word of each value only. A key depends on W's bits from
// kLowestLead - P up, and every such bit lies in the high word: the top of the fraction and
// the exponent, as T = W >> (kLowestLead - P), an integer below 2^24, so that its float
// conversion is exact and the float's exponent and leading mantissa bits are T's leading one
// and the P bits below it. The low word only tells zero from the smallest subnormals and NaN
// from infinity: it joins the high word as its bit 0, which no key reads.
template <unsigned C, unsigned P, bool DefaultMode>
struct TleKeying {
  static std::uint32_t key(std::uint64_t bits) {
    const std::uint32_t code = tleCode64(bits);
    const std::uint32_t key = isActiveCode(code) ? multiDimensionalKey<Binary64, C, P>(bits, DefaultMode) : 0;
    return (code << kTleCodeShift) | key;
  }
#if defined(__x86_64__)
  static constexpr std::int32_t kLanes = 8;

  // The words of the eight values at `values`.
  KELDRIX_AVX2_INLINE static U32x8 keys(const double* values) {
    U32x8 first;
    U32x8 second;
    std::memcpy(&first, values, sizeof(first));
    std::memcpy(&second, values + 4, sizeof(second));
    // Each 128-bit half keeps its own values: values 0, 1, 4, 5 | 2, 3, 6, 7.
    const U32x8 high = __builtin_shufflevector(first, second, 1, 3, 9, 11, 5, 7, 13, 15);
    const U32x8 low = __builtin_shufflevector(first, second, 0, 2, 8, 10, 4, 6, 12, 14);
    const U32x8 lanes = words(high, low);
    return __builtin_shufflevector(lanes, lanes, 0, 1, 4, 5, 2, 3, 6, 7);
  }

 private:
  using Classes = MagnitudeClasses<Binary64, C>;
  static constexpr int kShift = static_cast<int>(Classes::kLowestLead) - static_cast<int>(P);  // T = W >> kShift
  static_assert(kShift >= 33 && kShift <= 52, "T must come from the high word, bit 0 excluded");
  static constexpr std::int32_t kOneHigh = static_cast<std::int32_t>(kOneBits64 >> 32);
  static constexpr std::int32_t kInfinityHigh = static_cast<std::int32_t>(kInfinityBits64 >> 32);
  static constexpr std::int32_t kBias = static_cast<std::int32_t>(Binary64::kBias);
  // A float's biased exponent is 127 + lead(T), and W's class is kTop - kShift - lead(T).
  static constexpr std::int32_t kClassOfFloatExponent = static_cast<std::int32_t>(Binary64::kTop) - kShift + 127;

  KELDRIX_AVX2_INLINE static U32x8 words(U32x8 high, U32x8 low) {
    const I32x8 magnitude = lanesAs<I32x8>(high & 0x7FFFFFFFu) | ((low != 0) & 1);
    const I32x8 sign = lanesAs<I32x8>(high) >> 31;  // -1 for a negative value
    // rank: 0 zero, 1 below one, 2 at or above one, 3 infinity, 4 NaN. tleCode gives
    // 4 - rank to a positive value, 4 + rank to a negative one, and NaN 0 (8 in three bits).
    const I32x8 nonZero = magnitude > 0;
    const I32x8 finite = magnitude < kInfinityHigh;
    const I32x8 rank = -(nonZero + (magnitude >= kOneHigh) + ~finite + (magnitude > kInfinityHigh));
    const I32x8 code = (4 + sign - (rank ^ sign)) & 7;
    // The key, as classAndPrecision of W computes it; e = |b - bias| at or above one, and below
    // one bias - b, less one in default mode.
    const I32x8 unbiased = (magnitude >> 20) - kBias;
    const I32x8 e = DefaultMode ? unbiased ^ (unbiased >> 31) : (unbiased < 0 ? -unbiased : unbiased);
    const I32x8 t = (e << (52 - kShift)) | ((magnitude & 0xFFFFF) >> (kShift - 32));
    const I32x8 floatBits = lanesAs<I32x8>(__builtin_convertvector(t, F32x8)) >> (23 - P);
    const I32x8 regular = ((kClassOfFloatExponent - (floatBits >> P)) << P) | (floatBits & ((1 << P) - 1));
    const I32x8 key = t < (1 << P) ? static_cast<std::int32_t>(Classes::kSaturation << P) | t : regular;
    return lanesAs<U32x8>((code << kTleCodeShift) | (key & finite & nonZero));
  }
#endif
};

#if defined(__x86_64__)

#undef KELDRIX_AVX2_INLINE

// Keys the first values, a whole number of the keying's lanes; returns how many it keyed.
template <class Keying>
[[gnu::target("avx2")]] std::int32_t keyBlockAvx2(const double* values, std::int32_t n, std::uint32_t* keys) {
  std::int32_t i = 0;
  for (; i + Keying::kLanes <= n; i += Keying::kLanes) {
    const auto lanes = Keying::keys(values + i);
    std::memcpy(keys + i, &lanes, sizeof(lanes));
  }
  return i;
}

inline bool hasAvx2() {
  static const bool kAvx2 = __builtin_cpu_supports("avx2");
  return kAvx2;
}

#endif

// hot: the keys of n values.
template <class Keying>
inline void keyBlock(const double* values, std::int32_t n, std::uint32_t* keys) {
  std::int32_t i = 0;
#if defined(__x86_64__)
  if (hasAvx2()) i = keyBlockAvx2<Keying>(values, n, keys);
#endif
  for (; i < n; ++i) keys[i] = Keying::key(std::bit_cast<std::uint64_t>(values[i]));
}

}  // namespace keldrix::core::detail
