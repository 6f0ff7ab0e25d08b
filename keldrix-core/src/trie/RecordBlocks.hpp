#pragma once

// The blocks a node record is made of, as the engine writes and reads them:
//   - presence bitmap: the node's bitmap as whole u64 words, each 8 little-endian bytes, word
//     0 first, no length prefix; bit i lives in word i / 64 at position i mod 64;
//   - counts block: a width byte w (the bit length of the largest count, 1 when all are 0, so
//     1..32), then the node's non-zero counts in ascending slot order, w bits each, packed
//     least significant bit first into one bit stream padded with zero bits to a whole byte:
//     1 + ceil(k * w / 8) bytes for k counts;
//   - end marker: the four bytes FF FF FF FF written once after the root's subtree.
// Reads go through a PayloadCursor; a short or corrupt block fails with one err line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/LittleEndian.hpp"
#include "trie/PayloadCursor.hpp"

namespace keldrix::core::serdes {

inline constexpr unsigned char kEndMarker[4] = {0xFF, 0xFF, 0xFF, 0xFF};

inline void appendBitmapWords(std::vector<char>& out, const std::uint64_t* words, std::size_t count) {
  const std::size_t start = out.size();
  out.resize(start + 8 * count);
  for (std::size_t i = 0; i < count; ++i) common::storeLittleEndian<8>(out.data() + start + 8 * i, words[i]);
}

// Reads `count` words into `words`; false, with the underflow line, when the buffer runs short.
bool readBitmapWords(PayloadCursor& in, std::uint64_t* words, std::size_t count);

// The width of a counts block whose largest value is `largest`.
unsigned countWidth(std::uint32_t largest);

// The bytes of a counts block of n values at `width` bits.
constexpr std::size_t countsBlockBytes(std::size_t n, unsigned width) { return 1 + (n * width + 7) / 8; }

// Writes a counts block into room already made for it (countsBlockBytes): the width byte,
// then each value at that width. Values go into a 64-bit holder emptied 32 bits at a time, so
// a value of up to 32 bits always fits beside what the holder still has.
class CountPacker {
 public:
  CountPacker(char* at, unsigned width) : at_(at + 1), width_(width) { *at = static_cast<char>(width); }
  void add(std::uint32_t value) {
    held_ |= std::uint64_t{value} << heldBits_;
    heldBits_ += width_;
    if (heldBits_ >= 32) {
      common::storeLittleEndian<4>(at_, held_);
      at_ += 4;
      held_ >>= 32;
      heldBits_ -= 32;
    }
  }
  // The bits still held, the last byte padded with zero bits.
  void finish() {
    for (; heldBits_ > 0; heldBits_ = heldBits_ > 8 ? heldBits_ - 8 : 0) {
      *at_++ = static_cast<char>(held_ & 0xFF);
      held_ >>= 8;
    }
  }

 private:
  char* at_;
  unsigned width_;
  std::uint64_t held_ = 0;
  unsigned heldBits_ = 0;
};

// The counts block of n values, the zeros among them skipped.
void appendCounts(std::vector<char>& out, const std::uint32_t* counts, std::size_t n);

// The counts block of n values known to be non-zero, `largest` the greatest of them, with one
// resize of `out`.
void appendPackedCounts(std::vector<char>& out, const std::uint32_t* values, std::size_t n, std::uint32_t largest);

// Decoder of a counts block whose bytes are known to be present. Value i starts at bit i * w:
// it is read from the eight bytes from its first byte on, which hold all its bits (w <= 32),
// while those eight bytes lie in the buffer; the last values of a block at the buffer's end
// are put together from the block's own bytes.
class PackedCounts {
 public:
  // `readable` bytes from `packed` on lie in the buffer; the block is the first `bytes` of them.
  PackedCounts(const unsigned char* packed, std::size_t bytes, std::size_t readable, unsigned width)
      : packed_(packed), bytes_(bytes), readable_(readable), width_(width), mask_((std::uint64_t{1} << width) - 1) {}

  // The next value; the caller takes no more values than the block was checked for.
  std::uint32_t next() noexcept {
    const std::size_t byte = bit_ / 8;
    const unsigned shift = bit_ % 8;
    bit_ += width_;
    const std::uint64_t word = byte + 8 <= readable_ ? common::loadLittleEndian<8>(packed_ + byte) : tailWord(byte);
    return static_cast<std::uint32_t>((word >> shift) & mask_);
  }

 private:
  std::uint64_t tailWord(std::size_t byte) const noexcept {
    std::uint64_t word = 0;
    for (std::size_t i = byte; i < bytes_ && i < byte + 8; ++i) word |= std::uint64_t{packed_[i]} << (8 * (i - byte));
    return word;
  }

  const unsigned char* packed_;
  std::size_t bytes_;
  std::size_t readable_;
  unsigned width_;
  std::uint64_t mask_;
  std::size_t bit_ = 0;
};

// Consumes the width byte and the bytes of n packed values; fails, with one err line, when
// they are not all present or the width lies outside 1..32.
std::optional<PackedCounts> readCountsBlock(PayloadCursor& in, std::size_t n);

void appendEndMarker(std::vector<char>& out);
bool readEndMarker(PayloadCursor& in);

}  // namespace keldrix::core::serdes
