#include "serdes/BooleanArray.hpp"

#include <algorithm>
#include <bit>
#include <iostream>

#include "trie/RecordBlocks.hpp"

std::size_t BooleanArray::count() const {
  std::size_t total = 0;
  for (std::uint64_t word : words_) total += static_cast<std::size_t>(std::popcount(word));
  return total;
}

void BooleanArray::print() const {
  for (auto word = words_.rbegin(); word != words_.rend(); ++word) {
    for (int bit = 63; bit >= 0; --bit) std::cout << (((*word >> bit) & 1u) ? '1' : '0');
  }
  std::cout << std::endl;
}

std::vector<char> serializeCompactBooleanArray(const BooleanArray& bits) {
  const auto words = bits.get_array();
  std::vector<char> out;
  keldrix::core::serdes::appendBitmapWords(out, words.data(), words.size());
  return out;
}

std::vector<std::uint64_t> deserializeCompactBooleanArray(const std::vector<char>& buffer, std::uint64_t& offset,
                                                          std::uint64_t words) {
  keldrix::core::serdes::PayloadCursor in(buffer, offset);
  // The whole words present are consumed even when the block is short, like the block reader
  // does; the result is only as large as what the buffer holds.
  const std::uint64_t present = std::min<std::uint64_t>(words, in.remaining() / 8);
  std::vector<std::uint64_t> result(present);
  keldrix::core::serdes::readBitmapWords(in, result.data(), present);
  if (present < words) {
    KELDRIX_READ_FAIL(in, "Buffer underflow when attempting to deserialize compact BooleanArray.");
    result.clear();
  }
  offset = in.offset();
  return result;
}
