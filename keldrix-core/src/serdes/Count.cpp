#include "serdes/Count.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "common/LittleEndian.hpp"

std::uint32_t minimumBits(std::uint32_t value) {
  return value == 0 ? 1u : static_cast<std::uint32_t>(std::bit_width(value));
}

std::vector<char> serializeCounts(const std::uint32_t* counts, std::uint64_t n) {
  std::vector<char> out;
  keldrix::core::serdes::appendCounts(out, counts, n);
  return out;
}

std::optional<std::vector<std::uint32_t>> deserializeCounts(const std::vector<char>& buffer, std::uint64_t& offset,
                                                            std::uint64_t n) {
  keldrix::core::serdes::PayloadCursor in(buffer, offset);
  const auto block = keldrix::core::serdes::readCountsBlock(in, n);
  offset = in.offset();
  if (!block) return std::nullopt;
  auto decoder = *block;
  std::vector<std::uint32_t> values(n);
  for (auto& value : values) value = decoder.next();
  return values;
}

namespace keldrix::core::serdes {

void appendCounts(std::vector<char>& out, const std::uint32_t* counts, std::size_t n) {
  std::size_t present = 0;
  std::uint32_t largest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    present += counts[i] != 0;
    largest = std::max(largest, counts[i]);
  }
  const unsigned width = minimumBits(largest);
  const std::size_t start = out.size();
  out.resize(start + countsBlockBytes(present, width));
  CountPacker packer(out.data() + start, width);
  for (std::size_t i = 0; i < n; ++i) {
    if (counts[i] != 0) packer.add(counts[i]);
  }
  packer.finish();
}

void appendPackedCounts(std::vector<char>& out, const std::uint32_t* values, std::size_t n, std::uint32_t largest) {
  const unsigned width = minimumBits(largest);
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
    KELDRIX_READ_FAIL(in, "Buffer underflow while trying to read new byte at index {}",
                      available / width * 8 + available % width * 8 / width);
    return std::nullopt;
  }
  return PackedCounts(packed, bytes, bytes + in.remaining(), width);
}

}  // namespace keldrix::core::serdes
