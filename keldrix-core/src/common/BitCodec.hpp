#pragma once

// Key interleaving and value reconstruction.
//
// An interleaved key joins the bin keys of a row's active dimensions: all high parts
// (magnitude classes) first, then all low parts (precision bits), first dimension first in
// each group, so the upper trie levels split by magnitude in every dimension at once.
// With n keys of an H-bit high and L-bit low part, key i puts its high part at bit
// n*L + (n-1-i)*H and its low part at bit (n-1-i)*L.

#include <array>
#include <cstdint>

namespace keldrix::core::detail {

template <unsigned H, unsigned L>
struct KeyHalves {
  static constexpr unsigned kHighBits = H;
  static constexpr unsigned kLowBits = L;
  static constexpr std::uint64_t kLowMask = (std::uint64_t{1} << L) - 1;
  static constexpr std::uint64_t kKeyLimit = std::uint64_t{1} << (H + L);
};
using PreciseHalves = KeyHalves<4, 6>;  // 10-bit keys
using FastHalves = KeyHalves<3, 5>;     // 8-bit keys

// hot: once per row of every multi-dimensional build. Keys are taken in range.
template <class Halves>
constexpr std::uint64_t interleave(const std::uint32_t* keys, unsigned n) {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  for (unsigned i = 0; i < n; ++i) {
    high = (high << Halves::kHighBits) | (keys[i] >> Halves::kLowBits);
    low = (low << Halves::kLowBits) | (keys[i] & Halves::kLowMask);
  }
  return (high << (n * Halves::kLowBits)) | low;
}

template <class Halves, std::size_t N>
constexpr std::array<std::uint32_t, N> deinterleave(std::uint64_t key) {
  std::array<std::uint32_t, N> keys{};
  constexpr unsigned kLowTotal = N * Halves::kLowBits;
  for (std::size_t i = 0; i < N; ++i) {
    const unsigned fromEnd = static_cast<unsigned>(N - 1 - i);
    const std::uint64_t high = (key >> (kLowTotal + fromEnd * Halves::kHighBits)) & ((1u << Halves::kHighBits) - 1);
    const std::uint64_t low = (key >> (fromEnd * Halves::kLowBits)) & Halves::kLowMask;
    keys[i] = static_cast<std::uint32_t>((high << Halves::kLowBits) | low);
  }
  return keys;
}

// The 2DxF two-key layout: both classes, then each key's precision bit 4, then four
// precision bits of each key, so its two 8-bit levels take half of each key's precision.
constexpr std::uint32_t interleaveFastPair(std::uint32_t a, std::uint32_t b) {
  return ((a >> 5) << 13) | ((b >> 5) << 10) | (((a >> 4) & 1u) << 9) | (((b >> 4) & 1u) << 8) |
         ((a & 15u) << 4) | (b & 15u);
}

}  // namespace keldrix::core::detail

// Checked forms: a key out of range logs one error line and gives 0.
std::uint32_t combine_chunks_10b(unsigned int a, unsigned int b);
std::uint64_t combine_chunks_10b(unsigned int a, unsigned int b, unsigned int c);
std::uint64_t combine_chunks_10b(unsigned long a, unsigned long b, unsigned long c, unsigned long d);
std::uint32_t combine_chunks_8b(unsigned int a, unsigned int b);
std::uint32_t combine_chunks_8b(unsigned int a, unsigned int b, unsigned int c);
std::uint32_t combine_chunks_8b(unsigned int a, unsigned int b, unsigned int c, unsigned int d);
std::uint32_t combine_chunks_8b_temp(unsigned int a, unsigned int b);

// Inverses, keys in argument order. The 10-bit forms refuse a key wider than their layout
// (a line on standard error and all keys 0); the 8-bit forms ignore bits above it.
std::array<std::uint32_t, 2> reverse_combine_chunks_10b(unsigned long key);
std::array<std::uint32_t, 3> reverse_combine_chunks_10b_3(unsigned long key);
std::array<std::uint32_t, 4> reverse_combine_chunks_10b_4(unsigned long key);
std::array<std::uint32_t, 2> reverse_combine_chunks_8b(unsigned int key);
std::array<std::uint32_t, 3> reverse_combine_chunks_8b_3(unsigned int key);
std::array<std::uint32_t, 4> reverse_combine_chunks_8b_4(unsigned int key);
std::array<std::uint32_t, 2> reverse_combine_chunks_8b_temp(unsigned int key);

// Value reconstruction: the double (or float) that a B-bit value representation stands for,
// B in {12, 13, 16, 20}: sign, below-one bit, 4-bit class, B - 6 precision bits, decoded for
// default mode with every bit below the kept precision cleared. Another length prints
// "Invalid bit length" on standard output and gives 0.
template <class T>
T reConstruct(std::uint32_t rep, std::int32_t bit_length);
template <>
double reConstruct<double>(std::uint32_t rep, std::int32_t bit_length);
template <>
float reConstruct<float>(std::uint32_t rep, std::int32_t bit_length);

double internalRepToIEEE(std::uint64_t bits);
float internalRepToIEEE_32(std::uint32_t bits);
