/*
 * Encodes and decodes the blocks of a node record: bitmap words, bit-packed counts and the closing
 * marker. The count writers size the output once, then let a CountPacker fill the new room in
 * place. The readers advance a shared PayloadCursor, so blocks must be read in the order they were
 * written; a failed read logs its reason, notes it in the cursor and returns false or nullopt.
 */
#include "trie/RecordBlocks.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

namespace keldrix::core::serdes {

// On a short buffer, the words before the missing one are already stored and consumed.
bool readBitmapWords(PayloadCursor& in, std::uint64_t* words, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* word = in.take(8);
    if (word == nullptr) {
      KELDRIX_READ_FAIL(in, "Buffer underflow when attempting to deserialize compact BooleanArray.");
      return false;
    }
    words[i] = common::loadLittleEndian<8>(word);
  }
  return true;
}

unsigned countWidth(std::uint32_t largest) { return largest == 0 ? 1u : static_cast<unsigned>(std::bit_width(largest)); }

// The first pass is needed because the width and the room must be known before packing. Counts 0,
// 5, 0, 2 give two values of 3 bits: the bytes 03 15.
void appendCounts(std::vector<char>& out, const std::uint32_t* counts, std::size_t n) {
  std::size_t present = 0;
  std::uint32_t largest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    present += counts[i] != 0;
    largest = std::max(largest, counts[i]);
  }
  const unsigned width = countWidth(largest);
  const std::size_t start = out.size();
  out.resize(start + countsBlockBytes(present, width));
  CountPacker packer(out.data() + start, width);
  for (std::size_t i = 0; i < n; ++i) {
    if (counts[i] != 0) packer.add(counts[i]);
  }
  packer.finish();
}

// No value may exceed `largest`: the packer does not mask, so extra bits would corrupt the
// following values.
void appendPackedCounts(std::vector<char>& out, const std::uint32_t* values, std::size_t n, std::uint32_t largest) {
  const unsigned width = countWidth(largest);
  const std::size_t start = out.size();
  out.resize(start + countsBlockBytes(n, width));
  CountPacker packer(out.data() + start, width);
  for (std::size_t i = 0; i < n; ++i) packer.add(values[i]);
  packer.finish();
}

std::optional<PackedCounts> readCountsBlock(PayloadCursor& in, std::size_t n) {
  const unsigned char* widthByte = in.take(1);
  if (widthByte == nullptr) {
    KELDRIX_READ_FAIL(in, "Attempt to read beyond buffer size at initial offset check.");
    return std::nullopt;
  }
  const unsigned width = *widthByte;
  // No writer emits a width outside 1..32: the block is corrupt.
  if (width < 1 || width > 32) {
    KELDRIX_READ_FAIL(in, "Corrupt counts block: width {} outside 1..32", width);
    return std::nullopt;
  }
  // n values take ceil(n * w / 8) bytes; a product that overflows asks for more than any buffer holds.
  std::size_t bits = 0;
  const std::size_t bytes =
      __builtin_mul_overflow(n, std::size_t{width}, &bits) ? SIZE_MAX : bits / 8 + (bits % 8 != 0);
  const unsigned char* packed = in.take(bytes);
  if (packed == nullptr) {
    // The first value whose bits run past the end: floor(remaining * 8 / w), kept clear of overflow.
    const std::size_t available = in.remaining();
    // The refused take left the position at the first packed byte. With 10 bytes remaining and
    // width 12, this gives index 6, whose bits 72 to 83 pass bit 80.
    KELDRIX_READ_FAIL(in, "Buffer underflow while trying to read new byte at index {}",
                      available / width * 8 + available % width * 8 / width);
    return std::nullopt;
  }
  // The result points into the cursor's buffer, which must stay alive and unresized while values
  // are taken.
  return PackedCounts(packed, bytes, bytes + in.remaining(), width);
}

void appendEndMarker(std::vector<char>& out) { out.insert(out.end(), std::begin(kEndMarker), std::end(kEndMarker)); }

bool readEndMarker(PayloadCursor& in) {
  const unsigned char* marker = in.peek(sizeof(kEndMarker));
  if (marker == nullptr) {
    KELDRIX_READ_FAIL(in, "Insufficient data for end marker.");
    return false;
  }
  if (!std::equal(std::begin(kEndMarker), std::end(kEndMarker), marker)) {
    KELDRIX_READ_FAIL(in, "NODE DESERIALIZATION ERROR : End marker not found at expected position.");
    return false;
  }
  // Consumed only after a match, so a mismatch leaves the position unchanged.
  in.take(sizeof(kEndMarker));
  return true;
}

}  // namespace keldrix::core::serdes
