#pragma once

// Bin keys of finite non-zero values.
//
// Every key starts from one magnitude word W = e * 2^F + f built from the biased exponent b
// and the F-bit fraction f: e = b - bias at or above one; below one e = bias - 1 - b in
// default mode (so [0.5, 1) mirrors [1, 2)) or bias - b otherwise. The position L of W's
// leading one gives the magnitude class (class = Top - L, Top = 61 for binary64), and the P
// bits right below it the precision; a W too small for the last regular class falls into
// the saturation class, split linearly. 1-D keys put the sign and below-one flag above the
// class; multi-dimensional keys leave them to the TLE code.
//
// The key functions are total: a NaN or infinity gives key 0.

#include <bit>
#include <cstdint>

namespace keldrix::core::detail {

// Never a key: the widest key has 20 bits. It marks a value counted apart (NaN, an infinity
// or a zero) where a key would stand.
inline constexpr std::uint32_t kSpecialKey = UINT32_MAX;

struct Binary64 {
  using Bits = std::uint64_t;
  static constexpr unsigned kFractionBits = 52;
  static constexpr Bits kExponentMax = 0x7FF;
  static constexpr Bits kBias = 1023;
  static constexpr unsigned kTop = 61;
};

struct Binary32 {
  using Bits = std::uint32_t;
  static constexpr unsigned kFractionBits = 23;
  static constexpr Bits kExponentMax = 0xFF;
  static constexpr Bits kBias = 127;
  static constexpr unsigned kTop = 29;
};

template <class Format>
constexpr typename Format::Bits biasedExponent(typename Format::Bits bits) {
  return (bits >> Format::kFractionBits) & Format::kExponentMax;
}

// e of a biased exponent below the bias is belowOneBase - b.
template <class Format>
constexpr typename Format::Bits belowOneBase(bool default_mode) {
  return default_mode ? Format::kBias - 1 : Format::kBias;
}

template <class Format>
constexpr typename Format::Bits magnitudeWord(typename Format::Bits bits, bool default_mode) {
  using Bits = typename Format::Bits;
  const Bits b = biasedExponent<Format>(bits);
  const Bits fraction = bits & ((Bits{1} << Format::kFractionBits) - 1);
  // Selected without a branch: which side of one a value lies on is data-dependent.
  const Bits atLeastOne = Bits{0} - static_cast<Bits>(b >= Format::kBias);
  const Bits e = ((b - Format::kBias) & atLeastOne) | ((belowOneBase<Format>(default_mode) - b) & ~atLeastOne);
  return (e << Format::kFractionBits) | fraction;
}

// The C-bit classes of a format: classes 0 .. kSaturation - 1 by the leading one of W, from
// bit kTop down to kLowestLead; kSaturation for every W below.
template <class Format, unsigned C>
struct MagnitudeClasses {
  static constexpr unsigned kSaturation = (1u << C) - 1;
  static constexpr unsigned kLowestLead = Format::kTop - (kSaturation - 1);
};

// (class << P) | precision for a C-bit class and P precision bits.
template <class Format, unsigned C, unsigned P>
constexpr std::uint32_t classAndPrecision(typename Format::Bits word) {
  using Bits = typename Format::Bits;
  constexpr unsigned kSaturation = MagnitudeClasses<Format, C>::kSaturation;
  constexpr unsigned kLowestLead = MagnitudeClasses<Format, C>::kLowestLead;
  if (word >= (Bits{1} << kLowestLead)) {
    const unsigned lead = static_cast<unsigned>(std::bit_width(word)) - 1;
    const auto precision = static_cast<std::uint32_t>((word >> (lead - P)) & ((Bits{1} << P) - 1));
    return ((Format::kTop - lead) << P) | precision;
  }
  return (kSaturation << P) | static_cast<std::uint32_t>(word >> (kLowestLead - P));
}

// Every 1-D key has a 4-bit magnitude class.
inline constexpr unsigned kOneDimensionalClassBits = 4;

// 1-D key: sign, below-one flag, 4-bit class, P precision bits.
template <class Format, unsigned P>
constexpr std::uint32_t oneDimensionalKey(typename Format::Bits bits, bool default_mode) {
  const auto b = biasedExponent<Format>(bits);
  if (b == Format::kExponentMax) return 0;
  const auto sign = static_cast<std::uint32_t>(bits >> (sizeof(bits) * 8 - 1));
  const std::uint32_t below = b < Format::kBias;
  constexpr unsigned C = kOneDimensionalClassBits;
  const std::uint32_t magnitude = classAndPrecision<Format, C, P>(magnitudeWord<Format>(bits, default_mode));
  return (sign << (P + C + 1)) | (below << (P + C)) | magnitude;
}

// Multi-dimensional key: C-bit class and P precision bits; sign and range live in the TLE code.
template <class Format, unsigned C, unsigned P>
constexpr std::uint32_t multiDimensionalKey(typename Format::Bits bits, bool default_mode) {
  if (biasedExponent<Format>(bits) == Format::kExponentMax) return 0;
  return classAndPrecision<Format, C, P>(magnitudeWord<Format>(bits, default_mode));
}

}  // namespace keldrix::core::detail

// hot: one key per value of every build.
inline std::uint32_t createInternal13Bit(std::uint64_t bits, bool default_mode) {
  return keldrix::core::detail::oneDimensionalKey<keldrix::core::detail::Binary64, 7>(bits, default_mode);
}
inline std::uint32_t createInternal16Bit(std::uint64_t bits, bool default_mode) {
  return keldrix::core::detail::oneDimensionalKey<keldrix::core::detail::Binary64, 10>(bits, default_mode);
}
inline std::uint32_t createInternal20Bit(std::uint64_t bits, bool default_mode) {
  return keldrix::core::detail::oneDimensionalKey<keldrix::core::detail::Binary64, 14>(bits, default_mode);
}
inline std::uint32_t createInternal10Bit(std::uint64_t bits, bool default_mode) {
  return keldrix::core::detail::multiDimensionalKey<keldrix::core::detail::Binary64, 4, 6>(bits, default_mode);
}
inline std::uint32_t createInternal8Bit(std::uint64_t bits, bool default_mode) {
  return keldrix::core::detail::multiDimensionalKey<keldrix::core::detail::Binary64, 3, 5>(bits, default_mode);
}

// binary32 twins of the key functions. Their keys differ from those of the widened double
// (the classes count down from bit 29), which is why every builder widens floats first.
inline std::uint32_t createInternal13Bit_32(std::uint32_t bits, bool default_mode) {
  return keldrix::core::detail::oneDimensionalKey<keldrix::core::detail::Binary32, 7>(bits, default_mode);
}
inline std::uint32_t createInternal16Bit_32(std::uint32_t bits, bool default_mode) {
  return keldrix::core::detail::oneDimensionalKey<keldrix::core::detail::Binary32, 10>(bits, default_mode);
}
inline std::uint32_t createInternal20Bit_32(std::uint32_t bits, bool default_mode) {
  return keldrix::core::detail::oneDimensionalKey<keldrix::core::detail::Binary32, 14>(bits, default_mode);
}
inline std::uint32_t createInternal10Bit_32(std::uint32_t bits, bool default_mode) {
  return keldrix::core::detail::multiDimensionalKey<keldrix::core::detail::Binary32, 4, 6>(bits, default_mode);
}
inline std::uint32_t createInternal8Bit_32(std::uint32_t bits, bool default_mode) {
  return keldrix::core::detail::multiDimensionalKey<keldrix::core::detail::Binary32, 3, 5>(bits, default_mode);
}
