#pragma once

// The counts block of a node record (trie/RecordBlocks.hpp) written and read on its own: a
// width byte w, then the non-zero counters in slot order, w bits each.

#include <cstdint>
#include <optional>
#include <vector>

// The bit length of a counter, 1 for 0: the width of a block whose largest counter it is.
std::uint32_t minimumBits(std::uint32_t value);

std::vector<char> serializeCounts(const std::uint32_t* counts, std::uint64_t n);

// The n packed values of the block at the offset; nullopt, with one err line, when the block
// is short or its width lies outside 1..32 (an empty vector is the success value of n = 0).
std::optional<std::vector<std::uint32_t>> deserializeCounts(const std::vector<char>& buffer, std::uint64_t& offset,
                                                            std::uint64_t n);
