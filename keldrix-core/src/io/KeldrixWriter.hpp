#pragma once

#include <string>
#include <vector>

namespace keldrix::core::io {

class KeldrixWriter {
 public:
  // Writes the buffer's bytes to the file at path through a FileReplacement, so that a
  // failed write leaves an existing file as it was. Throws std::runtime_error naming the
  // path when the file cannot be opened or written, and std::invalid_argument for a path
  // holding a NUL character.
  static void Write(const std::vector<char>& buffer, const std::string& path);
};

}  // namespace keldrix::core::io
