/*
 * Wraps the counts block routines for use on plain vectors, with a cursor carrying the read
 * position.
 */
#include "serdes/Count.hpp"

#include "trie/RecordBlocks.hpp"

// For example, 5 is binary 101 and needs 3 bits, while 256 needs 9.
std::uint32_t minimumBits(std::uint32_t value) { return keldrix::core::serdes::countWidth(value); }

std::vector<char> serializeCounts(const std::uint32_t* counts, std::uint64_t n) {
  std::vector<char> out;
  keldrix::core::serdes::appendCounts(out, counts, n);
  return out;
}

std::optional<std::vector<std::uint32_t>> deserializeCounts(const std::vector<char>& buffer, std::uint64_t& offset,
                                                            std::uint64_t n) {
  keldrix::core::serdes::PayloadCursor in(buffer, offset);
  const auto block = keldrix::core::serdes::readCountsBlock(in, n);
  // The offset is written back before the check, so it moves to where the cursor stopped on
  // failure too.
  offset = in.offset();
  // Returning here also avoids allocating n values for a block that could not be read.
  if (!block) return std::nullopt;
  auto decoder = *block;
  std::vector<std::uint32_t> values(n);
  for (auto& value : values) value = decoder.next();
  return values;
}
