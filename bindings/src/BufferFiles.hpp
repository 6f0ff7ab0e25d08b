#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace pykeldrix {

// The messages of a whole-file read, each followed by the path when thrown.
struct FileReadMessages {
  const char* openFailure;  // missing, not a regular file, or not opened
  const char* sizeFailure;  // the size cannot be taken
  const char* readFailure;  // fewer bytes than the size (the file shrank meanwhile)
};

// The whole content of the regular file at `path`. Throws std::invalid_argument for a path
// holding a NUL character, and std::runtime_error with one of `messages` when the file is
// missing, is not a regular file (a directory, a FIFO, a device) or cannot be read whole.
std::vector<char> loadWholeFile(const std::string& path, const FileReadMessages& messages);

// The whole content of a buffer file, for read.
std::vector<char> loadBufferFile(const std::string& path);

// Registers the function write, which stores the bytes of a buffer as a file.
void registerWrite(pybind11::module_& module);

}  // namespace pykeldrix
