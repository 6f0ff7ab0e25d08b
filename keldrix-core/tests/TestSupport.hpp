#pragma once

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/FPHArray.hpp"
#include "common/Logger.hpp"

namespace keldrix::test {

template <class T>
constexpr FPH_dtype dtypeOf() {
  if constexpr (std::is_same_v<T, double>) return FPH_dtype::Double;
  if constexpr (std::is_same_v<T, float>) return FPH_dtype::Float;
  if constexpr (std::is_same_v<T, std::int32_t>) return FPH_dtype::Int32;
  if constexpr (std::is_same_v<T, std::int64_t>) return FPH_dtype::Int64;
}

// A view of the vector's elements; the vector must outlive it.
template <class T>
FPHArray view(const std::vector<T>& values) {
  return FPHArray{values.data(), static_cast<std::int32_t>(values.size()), dtypeOf<T>()};
}

inline std::vector<char> bytes(std::initializer_list<int> values) {
  std::vector<char> out;
  for (int value : values) out.push_back(static_cast<char>(value));
  return out;
}

inline std::vector<char> slice(const std::vector<char>& buffer, std::size_t from, std::size_t to) {
  return {buffer.begin() + static_cast<std::ptrdiff_t>(from), buffer.begin() + static_cast<std::ptrdiff_t>(to)};
}

inline std::string hex(const std::vector<char>& buffer) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (char c : buffer) {
    const auto byte = static_cast<unsigned char>(c);
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// What `run` logs: the loggers write to standard output.
template <class Run>
std::string loggedBy(Run&& run) {
  testing::internal::CaptureStdout();
  run();
  keldrix::core::logger()->flush();
  return testing::internal::GetCapturedStdout();
}

// Every cut of the payload after the header is refused with the offset left at the payload;
// every single-bit flip of the payload is refused or reads into a whole tree, one that writes
// back to a buffer of the original size (a flip the format cannot see: a padding bit).
template <class Read, class WrittenSize>
void expectCutsAndFlipsHandled(const std::vector<char>& buffer, Read&& read, WrittenSize&& writtenSize) {
  for (std::size_t length = 49; length < buffer.size(); ++length) {
    std::uint64_t offset = 49;
    EXPECT_FALSE(read(slice(buffer, 0, length), offset)) << "length " << length;
    EXPECT_EQ(offset, 49u);
  }
  for (std::size_t at = 49; at < buffer.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      auto flipped = buffer;
      flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
      std::uint64_t offset = 49;
      if (const auto root = read(flipped, offset)) {
        EXPECT_EQ(writtenSize(root), buffer.size());
      }
    }
  }
}

}  // namespace keldrix::test
