#include "BufferFiles.hpp"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "BufferBytes.hpp"
#include "PathArguments.hpp"
#include "io/FilePath.hpp"
#include "io/KeldrixWriter.hpp"

namespace py = pybind11;

namespace pykeldrix {

std::vector<char> loadWholeFile(const std::string& path, const FileReadMessages& messages) {
  keldrix::core::io::requirePathWithoutNul(path);
  // Only a regular file has a size to read: a directory reports a meaningless one, and
  // opening a FIFO would block until a writer comes.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw std::runtime_error(messages.openFailure + path);
  }
  std::ifstream in(path, std::ios::in | std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error(messages.openFailure + path);
  const std::streamoff size = in.tellg();
  if (size < 0) throw std::runtime_error(messages.sizeFailure + path);
  std::vector<char> buffer(static_cast<std::size_t>(size));
  in.seekg(0);
  if (size != 0 && !in.read(buffer.data(), size)) throw std::runtime_error(messages.readFailure + path);
  return buffer;
}

std::vector<char> loadBufferFile(const std::string& path) {
  return loadWholeFile(path, {"Failed to open file: ", "tellg() failed for: ", "Failed to read entire file: "});
}

void registerWrite(py::module_& module) {
  module.def(
      "write",
      [](const py::bytes& buffer, const OutputPath& filename) {
        keldrix::core::io::KeldrixWriter::Write(bytesToVector(buffer), filename.path);
      },
      py::arg("buffer"), py::arg("filename"), "Write a serialized Keldrix buffer to disk.");
}

}  // namespace pykeldrix
