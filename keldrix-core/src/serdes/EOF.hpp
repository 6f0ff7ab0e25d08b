#pragma once

#include <cstdint>
#include <vector>

#include "serdes/PayloadCursor.hpp"

// The four bytes FF FF FF FF written once after the root's subtree.
inline constexpr unsigned char kEndMarker[4] = {0xFF, 0xFF, 0xFF, 0xFF};

// True, with the offset moved past it, when the end marker stands at the offset.
bool verifyEndOfFileMarker(const std::vector<char>& buffer, std::uint64_t& offset);

namespace keldrix::core::serdes {

void appendEndMarker(std::vector<char>& out);
bool readEndMarker(PayloadCursor& in);

}  // namespace keldrix::core::serdes
