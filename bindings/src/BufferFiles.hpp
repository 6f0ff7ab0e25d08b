#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace pykeldrix {

// The whole content of the regular file at `path`. Throws std::invalid_argument for a path
// holding a NUL character, and std::runtime_error naming the path when the file is missing,
// is not a regular file (a directory, a FIFO, a device) or cannot be read whole.
std::vector<char> loadBufferFile(const std::string& path);

// Registers the function write, which stores the bytes of a buffer as a file.
void registerWrite(pybind11::module_& module);

}  // namespace pykeldrix
