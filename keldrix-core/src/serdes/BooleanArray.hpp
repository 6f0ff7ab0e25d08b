#pragma once

// Presence bitmap block of a node record: the node's bitmap as whole u64 words, each
// written as 8 little-endian bytes, word 0 first, no length prefix. Bit i lives in word
// i / 64 at position i mod 64.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/LittleEndian.hpp"
#include "serdes/PayloadCursor.hpp"

class BooleanArray {
 public:
  explicit BooleanArray(int words) : words_(static_cast<std::size_t>(words), 0) {}
  explicit BooleanArray(std::vector<std::uint64_t> words) : words_(std::move(words)) {}

  // Indexes must lie below 64 * the number of words; they are not checked.
  void set(int index, bool value) {
    const std::uint64_t bit = std::uint64_t{1} << (index & 63);
    auto& word = words_[static_cast<std::size_t>(index) >> 6];
    word = value ? (word | bit) : (word & ~bit);
  }
  bool get(int index) const { return (words_[static_cast<std::size_t>(index) >> 6] >> (index & 63)) & 1u; }
  std::vector<std::uint64_t> get_array() const { return words_; }
  std::size_t count() const;
  // Writes the bits to standard output, last word first, bit 63 down to bit 0.
  void print() const;

 private:
  std::vector<std::uint64_t> words_;
};

std::vector<char> serializeCompactBooleanArray(const BooleanArray& bits);

// Reads `words` words; on a short buffer logs the underflow line and returns an empty vector,
// the offset left behind the last whole word read.
std::vector<std::uint64_t> deserializeCompactBooleanArray(const std::vector<char>& buffer, std::uint64_t& offset,
                                                          std::uint64_t words);

namespace keldrix::core::serdes {

inline void appendBitmapWords(std::vector<char>& out, const std::uint64_t* words, std::size_t count) {
  const std::size_t start = out.size();
  out.resize(start + 8 * count);
  for (std::size_t i = 0; i < count; ++i) common::storeLittleEndian<8>(out.data() + start + 8 * i, words[i]);
}

// Reads `count` words into `words`; false, with the underflow line, when the buffer runs short.
bool readBitmapWords(PayloadCursor& in, std::uint64_t* words, std::size_t count);

}  // namespace keldrix::core::serdes
