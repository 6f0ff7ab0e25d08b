#include "BufferFiles.hpp"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "BufferBytes.hpp"
#include "io/FilePath.hpp"
#include "io/KeldrixWriter.hpp"

namespace py = pybind11;

namespace pykeldrix {

std::vector<char> loadBufferFile(const std::string& path) {
  keldrix::core::io::requirePathWithoutNul(path);
  // Only a regular file has a size to read: a directory reports a meaningless one, and
  // opening a FIFO would block until a writer comes.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw std::runtime_error("Failed to open file: " + path);
  }
  std::ifstream in(path, std::ios::in | std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("Failed to open file: " + path);
  const std::streamoff size = in.tellg();
  if (size < 0) throw std::runtime_error("tellg() failed for: " + path);
  std::vector<char> buffer(static_cast<std::size_t>(size));
  in.seekg(0);
  if (size != 0 && !in.read(buffer.data(), size)) throw std::runtime_error("Failed to read entire file: " + path);
  return buffer;
}

void registerWrite(py::module_& module) {
  module.def(
      "write",
      [](const py::bytes& buffer, const std::string& filename) {
        keldrix::core::io::KeldrixWriter::Write(bufferFromBytes(buffer), filename);
      },
      py::arg("buffer"), py::arg("filename"), "Write a serialized Keldrix buffer to disk.");
}

}  // namespace pykeldrix
