#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace pykeldrix {

// The messages of a buffer file's read, each followed by the path when thrown.
struct FileReadMessages {
  const char* openFailure;  // missing, not a regular file, or not opened
  const char* sizeFailure;  // the size cannot be taken
  const char* readFailure;  // fewer bytes than the size (the file shrank meanwhile)
};

// The whole content of the buffer file at `path`, read only once its header has passed the
// header checks (an empty file is returned as it is). Throws std::invalid_argument for a path
// holding a NUL character; std::runtime_error with one of `messages` when the file is
// missing, is not a regular file (a directory, a FIFO, a device) or cannot be read whole; and
// the header check's std::runtime_error for a file that does not start with a buffer's header,
// before more than its header's bytes are read or allocated.
std::vector<char> loadBufferFile(const std::string& path, const FileReadMessages& messages);

// The whole content of a buffer file, for read.
std::vector<char> loadBufferFile(const std::string& path);

// Registers the function write, which stores the bytes of a buffer as a file.
void registerWrite(pybind11::module_& module);

}  // namespace pykeldrix
