/*
 * A local reader parses the bytes, and its four getters fill the result in member order.
 */
#include "shared/ParsedBuffer.hpp"

namespace keldrix::query::detail {

ParsedBuffer parseBuffer(const std::vector<char>& buffer) {
  core::io::KeldrixReader reader;
  reader.read(buffer);
  return {reader.getDims(), reader.getBitLength(), reader.getType(), reader.getHeader()};
}

}  // namespace keldrix::query::detail
