/*
 * Checks for the end marker through a cursor and writes its final position back to the caller's
 * offset.
 */
#include "serdes/EOF.hpp"

#include "trie/RecordBlocks.hpp"

bool verifyEndOfFileMarker(const std::vector<char>& buffer, std::uint64_t& offset) {
  keldrix::core::serdes::PayloadCursor in(buffer, offset);
  const bool found = keldrix::core::serdes::readEndMarker(in);
  offset = in.offset();
  return found;
}
