/*
 * Packs two to four bin keys into one interleaved key, unpacks them again, and turns a short value
 * representation back into a floating-point number. The combining functions share one range check;
 * of their inverses, only the 10-bit ones check the key. No state is kept between calls, and
 * refused input is answered with zeros.
 */
#include "common/BitCodec.hpp"

#include <bit>
#include <iostream>

#include "common/BinKeys.hpp"
#include "common/Logger.hpp"

using keldrix::core::detail::deinterleave;
using keldrix::core::detail::FastHalves;
using keldrix::core::detail::FastPairParts;
using keldrix::core::detail::interleave;
using keldrix::core::detail::PreciseHalves;

namespace {

using keldrix::core::detail::SourceLocation;

// The interleaved key of keys in range; otherwise one error line, logged as the caller's, and 0.
template <class Parts, class... Keys>
std::uint64_t checkedInterleave(const SourceLocation& caller, Keys... keys) {
  // The keys are compared as 64-bit values before they are narrowed below; narrowed first, a
  // 64-bit key of 2^32 would become 0 and pass.
  if (((static_cast<std::uint64_t>(keys) >= Parts::kKeyLimit) || ...)) {
    if (keldrix::core::detail::errorsEnabled()) {
      keldrix::core::detail::logError(caller, fmt::format("Error: Input values exceed {} bits.", Parts::kBits));
    }
    return 0;
  }
  const std::uint32_t list[] = {static_cast<std::uint32_t>(keys)...};
  return interleave<Parts>(list, sizeof...(keys));
}

template <class Halves, std::size_t N>
std::array<std::uint32_t, N> deinterleaveChecked(std::uint64_t key, const char* message) {
  // N keys fill exactly N * kBits bits, so anything left after the shift lies outside the layout:
  // three 10-bit keys allow at most 2^30 - 1.
  if (key >> (N * Halves::kBits) != 0) {
    std::cerr << message;
    return {};
  }
  return deinterleave<Halves, N>(key);
}

}  // namespace

// Keys 65 (high part 1, low part 1) and 130 (2 and 2) give 73794: the low parts make 1 * 64 + 2 =
// 66 in the lowest 12 bits, the high parts 1 * 16 + 2 = 18 above them.
std::uint32_t combine_chunks_10b(unsigned int a, unsigned int b) {
  return static_cast<std::uint32_t>(checkedInterleave<PreciseHalves>(KELDRIX_HERE, a, b));
}
std::uint64_t combine_chunks_10b(unsigned int a, unsigned int b, unsigned int c) {
  return checkedInterleave<PreciseHalves>(KELDRIX_HERE, a, b, c);
}
std::uint64_t combine_chunks_10b(unsigned long a, unsigned long b, unsigned long c, unsigned long d) {
  return checkedInterleave<PreciseHalves>(KELDRIX_HERE, a, b, c, d);
}
std::uint32_t combine_chunks_8b(unsigned int a, unsigned int b) {
  return static_cast<std::uint32_t>(checkedInterleave<FastHalves>(KELDRIX_HERE, a, b));
}
std::uint32_t combine_chunks_8b(unsigned int a, unsigned int b, unsigned int c) {
  return static_cast<std::uint32_t>(checkedInterleave<FastHalves>(KELDRIX_HERE, a, b, c));
}
std::uint32_t combine_chunks_8b(unsigned int a, unsigned int b, unsigned int c, unsigned int d) {
  return static_cast<std::uint32_t>(checkedInterleave<FastHalves>(KELDRIX_HERE, a, b, c, d));
}
// Keys 1 and 17 give 273 here but 49 from combine_chunks_8b, because bit 4 of each key is a part
// of its own and lands above both 4-bit low parts.
std::uint32_t combine_chunks_8b_temp(unsigned int a, unsigned int b) {
  return static_cast<std::uint32_t>(checkedInterleave<FastPairParts>(KELDRIX_HERE, a, b));
}

std::array<std::uint32_t, 2> reverse_combine_chunks_10b(unsigned long key) {
  return deinterleaveChecked<PreciseHalves, 2>(key, "Error: result exceeds 20 bits.\n");
}
std::array<std::uint32_t, 3> reverse_combine_chunks_10b_3(unsigned long key) {
  return deinterleaveChecked<PreciseHalves, 3>(key, "Error: result exceeds 30 bits.\n");
}
std::array<std::uint32_t, 4> reverse_combine_chunks_10b_4(unsigned long key) {
  return deinterleaveChecked<PreciseHalves, 4>(key, "Error: result exceeds 40 bits.\n");
}
std::array<std::uint32_t, 2> reverse_combine_chunks_8b(unsigned int key) { return deinterleave<FastHalves, 2>(key); }
std::array<std::uint32_t, 3> reverse_combine_chunks_8b_3(unsigned int key) { return deinterleave<FastHalves, 3>(key); }
std::array<std::uint32_t, 4> reverse_combine_chunks_8b_4(unsigned int key) { return deinterleave<FastHalves, 4>(key); }

std::array<std::uint32_t, 2> reverse_combine_chunks_8b_temp(unsigned int key) {
  return deinterleave<FastPairParts, 2>(key);
}

namespace {

// Inverse of the magnitude word of the default-mode keys (see BinKeys.hpp).
template <class Format, class T>
T decodeRepresentation(std::uint32_t rep, std::int32_t bit_length) {
  using Bits = typename Format::Bits;
  // The length is checked before any shift is derived from it. The largest, 20, keeps 14 precision
  // bits, so the shifts below need Format::kTop to be at least 28.
  if (bit_length != 12 && bit_length != 13 && bit_length != 16 && bit_length != 20) {
    std::cout << "Invalid bit length" << std::endl;
    return T{0};
  }
  const unsigned precisionBits = static_cast<unsigned>(bit_length) - 6;
  const Bits sign = (rep >> (bit_length - 1)) & 1u;
  const Bits below = (rep >> (bit_length - 2)) & 1u;
  const unsigned cls = (rep >> precisionBits) & 15u;
  const Bits precision = rep & ((1u << precisionBits) - 1);
  // Classes 0 to 14 place the word's leading one at bit kTop - cls, with the precision right below
  // it. Class 15 has no implied one: its precision starts at bit kTop - 15 and may be all zeros,
  // which makes the word 0.
  constexpr unsigned kSaturationLead = Format::kTop - 14;
  const Bits word = cls <= 14 ? (Bits{1} << (Format::kTop - cls)) + (precision << (Format::kTop - cls - precisionBits))
                              : precision << (kSaturationLead - precisionBits);
  const Bits e = word >> Format::kFractionBits;
  const Bits fraction = word & ((Bits{1} << Format::kFractionBits) - 1);
  // Below one the exponent counts down from kBias - 1, and the guard gives 0 where the unsigned
  // subtraction would wrap. With 12 bits, 0x3C0 is class 15 without precision, so e is 0 and the
  // result 1.0; 0x7C0 adds the below-one bit and gives 0.5.
  const Bits exponent = below == 0 ? e + Format::kBias : (e > Format::kBias - 1 ? 0 : Format::kBias - 1 - e);
  const Bits bits = (sign << (sizeof(Bits) * 8 - 1)) | (exponent << Format::kFractionBits) | fraction;
  return std::bit_cast<T>(bits);
}

}  // namespace

template <>
double reConstruct<double>(std::uint32_t rep, std::int32_t bit_length) {
  return decodeRepresentation<keldrix::core::detail::Binary64, double>(rep, bit_length);
}

template <>
float reConstruct<float>(std::uint32_t rep, std::int32_t bit_length) {
  return decodeRepresentation<keldrix::core::detail::Binary32, float>(rep, bit_length);
}

double internalRepToIEEE(std::uint64_t bits) { return std::bit_cast<double>(bits); }
float internalRepToIEEE_32(std::uint32_t bits) { return std::bit_cast<float>(bits); }
