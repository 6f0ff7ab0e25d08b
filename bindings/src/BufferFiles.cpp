#include "BufferFiles.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "BufferBytes.hpp"
#include "PathArguments.hpp"
#include "common/Header.hpp"
#include "io/FilePath.hpp"
#include "io/KeldrixWriter.hpp"

namespace py = pybind11;

namespace pykeldrix {
namespace {

// Reads bytes [from, buffer.size()) of the file into the buffer.
void readRange(std::ifstream& in, std::vector<char>& buffer, std::size_t from, const std::string& failure) {
  const auto count = static_cast<std::streamsize>(buffer.size() - from);
  if (count != 0 && !in.read(buffer.data() + from, count)) throw std::runtime_error(failure);
}

}  // namespace

std::vector<char> loadBufferFile(const std::string& path, const FileReadMessages& messages) {
  keldrix::core::io::requirePathWithoutNul(path);
  // Only a regular file has a size to read: a directory reports a meaningless one, and
  // opening a FIFO would block until a writer comes.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw std::runtime_error(messages.openFailure + path);
  }
  std::ifstream in(path, std::ios::in | std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error(messages.openFailure + path);
  const std::streamoff end = in.tellg();
  if (end < 0) throw std::runtime_error(messages.sizeFailure + path);
  const auto size = static_cast<std::size_t>(end);
  in.seekg(0);
  // The header comes first, and a file that does not start with one is refused with the
  // header's own message before any room is made for the rest: a mistaken path may name a
  // file of gigabytes. An empty file is left to the buffer's reader.
  const std::string readFailure = messages.readFailure + path;
  std::vector<char> buffer(std::min<std::size_t>(size, keldrix::core::common::kHeaderLength));
  readRange(in, buffer, 0, readFailure);
  const std::size_t headerEnd = std::min(size, keldrix::core::common::headerSpan(buffer));
  const std::size_t prefix = buffer.size();
  buffer.resize(headerEnd);
  readRange(in, buffer, prefix, readFailure);
  if (!buffer.empty()) keldrix::core::common::deserializeHeader(buffer);
  buffer.resize(size);
  readRange(in, buffer, headerEnd, readFailure);
  return buffer;
}

std::vector<char> loadBufferFile(const std::string& path) {
  return loadBufferFile(path, {"Failed to open file: ", "tellg() failed for: ", "Failed to read entire file: "});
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
