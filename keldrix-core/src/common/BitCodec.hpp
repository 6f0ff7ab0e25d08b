#pragma once

// Key interleaving and value reconstruction.
//
// An interleaved key joins the bin keys of a row's active dimensions part by part: a key
// splits into parts (the multi-dimensional keys into a high part, the magnitude class, and a
// low part, the precision bits), and the interleaved key holds the highest part of every
// key first, first dimension first, then the next part of every key, down to the lowest
// parts, so the upper trie levels split by magnitude in every dimension at once. With n
// keys, part j (w_j bits, b_j bits of the key below it) of key i lies at bit
// n * b_j + (n - 1 - i) * w_j.

#include <array>
#include <cstddef>
#include <cstdint>

namespace keldrix::core::detail {

// The parts of a key, lowest part first.
template <unsigned... Widths>
struct KeyParts {
  static constexpr std::size_t kParts = sizeof...(Widths);
  static constexpr std::array<unsigned, kParts> kWidths{Widths...};
  static constexpr unsigned kBits = (Widths + ...);
  static constexpr std::uint64_t kKeyLimit = std::uint64_t{1} << kBits;

  // The bits of a key below part j.
  static constexpr unsigned below(std::size_t j) {
    unsigned bits = 0;
    for (std::size_t i = 0; i < j; ++i) bits += kWidths[i];
    return bits;
  }
  static constexpr std::uint64_t part(std::uint64_t key, std::size_t j) {
    return (key >> below(j)) & ((std::uint64_t{1} << kWidths[j]) - 1);
  }
};

template <unsigned H, unsigned L>
struct KeyHalves : KeyParts<L, H> {
  static constexpr unsigned kHighBits = H;
  static constexpr unsigned kLowBits = L;
  static constexpr std::uint64_t kLowMask = (std::uint64_t{1} << L) - 1;
};
using PreciseHalves = KeyHalves<4, 6>;  // 10-bit keys
using FastHalves = KeyHalves<3, 5>;     // 8-bit keys

// The 2DxF pair layout of two 8-bit keys: both classes, then each key's precision bit 4, then
// four precision bits of each key, so that its two 8-bit levels take half of each key's
// precision. One key alone keeps its bits in place, as under any parts.
using FastPairParts = KeyParts<4, 1, 3>;

// hot: once per row of every multi-dimensional build. The interleaved key of the keys whose
// `taken` is 1; a key whose `taken` is 0 must be 0. No branch depends on which keys are
// taken. Keys are taken in range.
template <class Parts, std::size_t N>
constexpr std::uint64_t interleaveTaken(const std::array<std::uint32_t, N>& keys,
                                        const std::array<std::uint32_t, N>& taken) {
  std::array<std::uint64_t, Parts::kParts> groups{};
  unsigned n = 0;
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = 0; j < Parts::kParts; ++j) {
      groups[j] = (groups[j] << (taken[i] * Parts::kWidths[j])) | Parts::part(keys[i], j);
    }
    n += taken[i];
  }
  std::uint64_t key = 0;
  for (std::size_t j = 0; j < Parts::kParts; ++j) key |= groups[j] << (n * Parts::below(j));
  return key;
}

// The interleaved key of the first n of keys. Keys are taken in range.
template <class Parts>
constexpr std::uint64_t interleave(const std::uint32_t* keys, unsigned n) {
  std::array<std::uint64_t, Parts::kParts> groups{};
  for (unsigned i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < Parts::kParts; ++j) {
      groups[j] = (groups[j] << Parts::kWidths[j]) | Parts::part(keys[i], j);
    }
  }
  std::uint64_t key = 0;
  for (std::size_t j = 0; j < Parts::kParts; ++j) key |= groups[j] << (n * Parts::below(j));
  return key;
}

template <class Parts, std::size_t N>
constexpr std::array<std::uint32_t, N> deinterleave(std::uint64_t key) {
  std::array<std::uint32_t, N> keys{};
  for (std::size_t i = 0; i < N; ++i) {
    const auto fromEnd = static_cast<unsigned>(N - 1 - i);
    for (std::size_t j = 0; j < Parts::kParts; ++j) {
      const std::uint64_t part = (key >> (N * Parts::below(j) + fromEnd * Parts::kWidths[j])) &
                                 ((std::uint64_t{1} << Parts::kWidths[j]) - 1);
      keys[i] |= static_cast<std::uint32_t>(part << Parts::below(j));
    }
  }
  return keys;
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
