#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Multi-byte fields of a buffer are little-endian and unaligned; bytes are handled as
// unsigned whatever the signedness of char.
namespace keldrix::core::common {

template <std::size_t N>
inline void appendLittleEndian(std::vector<char>& out, std::uint64_t value) {
  for (std::size_t i = 0; i < N; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

template <std::size_t N>
inline void storeLittleEndian(char* at, std::uint64_t value) {
  static_assert(N <= 8, "up to eight bytes");
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &value, N);
  } else {
    for (std::size_t i = 0; i < N; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

template <std::size_t N, class Byte>
inline std::uint64_t loadLittleEndian(const Byte* at) {
  static_assert(sizeof(Byte) == 1 && N <= 8, "up to eight bytes");
  std::uint64_t value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // One unaligned load: the compiler does not always fuse the byte loop below.
    std::memcpy(&value, at, N);
  } else {
    for (std::size_t i = 0; i < N; ++i) value |= std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
  }
  return value;
}

}  // namespace keldrix::core::common
