#pragma once

// The bin keys of a block of binary64 values, four at a time on x86-64 processors with AVX2
// (chosen at run time), one at a time elsewhere. A keying names the key: the 1-D keying
// equals oneDimensionalKey but gives a NaN, infinity or zero kSpecialKey, so that the caller
// counts it by its kind; the multi-dimensional keying equals multiDimensionalKey.
//
// The four-lane form has no branch. AVX2 has no 64-bit leading-zero count, so the leading
// one of the magnitude word W = e * 2^52 + f is found through the FPU: a lane x below 2^52,
// placed in the fraction of 2^52 and less 2^52, is x as an exact double, whose exponent is
// floor(log2 x). W's leading one is then 52 + floor(log2 e) for e > 0, floor(log2 f) else.

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/BinKeys.hpp"
#include "common/Classification.hpp"

namespace keldrix::core::detail {

// Never a key: the widest key has 20 bits.
inline constexpr std::uint32_t kSpecialKey = UINT32_MAX;

#if defined(__x86_64__)

using U64x4 = std::uint64_t __attribute__((vector_size(32)));
using I64x4 = std::int64_t __attribute__((vector_size(32)));
using F64x4 = double __attribute__((vector_size(32)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));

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
  KELDRIX_AVX2_INLINE static U32x4 keys(U64x4 bits) {
    const I64x4 b = biasedExponentLanes(bits);
    constexpr unsigned C = kOneDimensionalClassBits;
    const I64x4 key = (lanesAs<I64x4>(bits >> 63) << (P + C + 1)) | ((b < kBiasLane) & (1 << (P + C))) |
                      classAndPrecisionLanes<C, P, DefaultMode>(bits);
    const I64x4 special = (b == kExponentMaxLane) | (lanesAs<I64x4>(bits << 1) == 0);
    return narrowLanes(special ? -1 : key);
  }
#endif
};

// Multi-dimensional keys: C-bit class, P precision bits; 0 for NaN and infinities.
template <unsigned C, unsigned P, bool DefaultMode>
struct MultiDimensionalKeying {
  static std::uint32_t key(std::uint64_t bits) { return multiDimensionalKey<Binary64, C, P>(bits, DefaultMode); }
#if defined(__x86_64__)
  KELDRIX_AVX2_INLINE static U32x4 keys(U64x4 bits) {
    const I64x4 key = classAndPrecisionLanes<C, P, DefaultMode>(bits);
    return narrowLanes(biasedExponentLanes(bits) == kExponentMaxLane ? 0 : key);
  }
#endif
};

#if defined(__x86_64__)

#undef KELDRIX_AVX2_INLINE

// Keys the first n - n % 4 values; returns how many it keyed.
template <class Keying>
[[gnu::target("avx2")]] std::int32_t keyBlockAvx2(const double* values, std::int32_t n, std::uint32_t* keys) {
  std::int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    U64x4 bits;
    std::memcpy(&bits, values + i, sizeof(bits));
    const U32x4 lanes = Keying::keys(bits);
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
