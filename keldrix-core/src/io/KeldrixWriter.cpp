#include "io/KeldrixWriter.hpp"

#include <fstream>
#include <stdexcept>

#include "io/FilePath.hpp"

namespace keldrix::core::io {

void KeldrixWriter::Write(const std::vector<char>& buffer, const std::string& path) {
  requirePathWithoutNul(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) throw std::runtime_error("Unable to open file for writing. Path: " + path);
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  out.close();
  if (!out) throw std::runtime_error("Unable to write file: " + path);
}

}  // namespace keldrix::core::io
