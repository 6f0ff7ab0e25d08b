#pragma once

// The 1-D bin keys of a block of binary64 values, four at a time on x86-64 processors with
// AVX2 (chosen at run time), one at a time elsewhere. The keys equal oneDimensionalKey's; a
// NaN, infinity or zero gets kSpecialKey instead, so that the caller counts it by its kind.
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

// Never a key: the widest 1-D key has 20 bits.
inline constexpr std::uint32_t kSpecialKey = UINT32_MAX;

template <unsigned P, bool DefaultMode>
inline std::uint32_t oneDimensionalKeyOrSpecial(std::uint64_t bits) {
  return isActiveCode(tleCode64(bits)) ? oneDimensionalKey<Binary64, P>(bits, DefaultMode) : kSpecialKey;
}

#if defined(__x86_64__)

using U64x4 = std::uint64_t __attribute__((vector_size(32)));
using I64x4 = std::int64_t __attribute__((vector_size(32)));
using F64x4 = double __attribute__((vector_size(32)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));

// The lanes' bits as another vector type of the same size.
template <class To, class From>
[[gnu::target("avx2"), gnu::always_inline]] inline To lanesAs(From lanes) {
  return __builtin_bit_cast(To, lanes);
}

// floor(log2 x) of every lane, for 0 < x < 2^52; -1023 for x = 0.
[[gnu::target("avx2"), gnu::always_inline]] inline I64x4 floorLog2Lanes(U64x4 x) {
  const F64x4 exact = lanesAs<F64x4>(x | 0x4330000000000000ull) - 0x1p52;
  return lanesAs<I64x4>(lanesAs<U64x4>(exact) >> 52) - 1023;
}

// The keys of four values (lanes compare as signed: every compared quantity is small).
template <unsigned P, bool DefaultMode>
[[gnu::target("avx2"), gnu::always_inline]] inline U32x4 oneDimensionalKeyLanes(U64x4 bits) {
  using Format = Binary64;
  constexpr std::int64_t kSaturation = 15;  // of the 4-bit classes
  constexpr std::int64_t kLowestLead = Format::kTop - (kSaturation - 1);
  const I64x4 b = lanesAs<I64x4>((bits >> Format::kFractionBits) & Format::kExponentMax);
  const U64x4 fraction = bits & ((std::uint64_t{1} << Format::kFractionBits) - 1);
  const I64x4 atLeastOne = b >= static_cast<std::int64_t>(Format::kBias);
  constexpr std::int64_t kBelowOneBase = DefaultMode ? Format::kBias - 1 : Format::kBias;
  const I64x4 e = atLeastOne ? b - static_cast<std::int64_t>(Format::kBias) : kBelowOneBase - b;
  const U64x4 word = (lanesAs<U64x4>(e) << Format::kFractionBits) | fraction;
  const I64x4 lead = e != 0 ? Format::kFractionBits + floorLog2Lanes(lanesAs<U64x4>(e))
                            : floorLog2Lanes(fraction);
  const I64x4 saturated = lead < kLowestLead;
  const I64x4 shift = saturated ? kLowestLead - P : lead - P;
  const I64x4 precision = lanesAs<I64x4>(word >> lanesAs<U64x4>(shift)) & ((1 << P) - 1);
  const I64x4 magnitudeClass = saturated ? kSaturation : Format::kTop - lead;
  const I64x4 key = (lanesAs<I64x4>(bits >> 63) << (P + 5)) | ((~atLeastOne & 1) << (P + 4)) |
                    (magnitudeClass << P) | precision;
  const I64x4 special = (b == Format::kExponentMax) | (lanesAs<I64x4>(bits << 1) == 0);
  return __builtin_convertvector(special ? -1 : key, U32x4);
}

// Keys the first n - n % 4 values; returns how many it keyed.
template <unsigned P, bool DefaultMode>
[[gnu::target("avx2")]] std::int32_t oneDimensionalKeysAvx2(const double* values, std::int32_t n,
                                                             std::uint32_t* keys) {
  std::int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    U64x4 bits;
    std::memcpy(&bits, values + i, sizeof(bits));
    const U32x4 lanes = oneDimensionalKeyLanes<P, DefaultMode>(bits);
    std::memcpy(keys + i, &lanes, sizeof(lanes));
  }
  return i;
}

inline bool hasAvx2() {
  static const bool kAvx2 = __builtin_cpu_supports("avx2");
  return kAvx2;
}

#endif

// hot: the keys of n values, or kSpecialKey for the specials among them.
template <unsigned P, bool DefaultMode>
inline void oneDimensionalKeys(const double* values, std::int32_t n, std::uint32_t* keys) {
  std::int32_t i = 0;
#if defined(__x86_64__)
  if (hasAvx2()) i = oneDimensionalKeysAvx2<P, DefaultMode>(values, n, keys);
#endif
  for (; i < n; ++i) keys[i] = oneDimensionalKeyOrSpecial<P, DefaultMode>(std::bit_cast<std::uint64_t>(values[i]));
}

}  // namespace keldrix::core::detail
