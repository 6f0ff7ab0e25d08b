#pragma once

// The presence bitmap of a node record as a value, and its block (trie/RecordBlocks.hpp)
// written and read on its own: whole u64 words, 8 little-endian bytes each, word 0 first.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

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
