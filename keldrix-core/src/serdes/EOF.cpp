#include "serdes/EOF.hpp"

#include <algorithm>

bool verifyEndOfFileMarker(const std::vector<char>& buffer, std::uint64_t& offset) {
  keldrix::core::serdes::PayloadCursor in(buffer, offset);
  const bool found = keldrix::core::serdes::readEndMarker(in);
  offset = in.offset();
  return found;
}

namespace keldrix::core::serdes {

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
  in.take(sizeof(kEndMarker));
  return true;
}

}  // namespace keldrix::core::serdes
