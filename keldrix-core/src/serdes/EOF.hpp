#pragma once

// The end marker of a payload, FF FF FF FF after the root's subtree (trie/RecordBlocks.hpp).

#include <cstdint>
#include <vector>

// True, with the offset moved past it, when the end marker stands at the offset.
bool verifyEndOfFileMarker(const std::vector<char>& buffer, std::uint64_t& offset);
