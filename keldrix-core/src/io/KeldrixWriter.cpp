#include <fstream>
#include <stdexcept>

#include "io/KeldrixWriter.hpp"

namespace keldrix::core::io {

void KeldrixWriter::Write(const std::vector<char>& buffer, const std::string& path) {
  // The file API would stop at an embedded NUL and write to another path.
  if (path.find('\0') != std::string::npos) throw std::invalid_argument("Path contains a NUL character");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) throw std::runtime_error("Unable to open file for writing. Path: " + path);
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  out.close();
  if (!out) throw std::runtime_error("Unable to write file: " + path);
}

}  // namespace keldrix::core::io
