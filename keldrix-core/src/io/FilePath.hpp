#pragma once

#include <stdexcept>
#include <string>

namespace keldrix::core::io {

// The file API stops at an embedded NUL, so such a path would name another file.
inline void requirePathWithoutNul(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw std::invalid_argument("Path contains a NUL character");
}

}  // namespace keldrix::core::io
