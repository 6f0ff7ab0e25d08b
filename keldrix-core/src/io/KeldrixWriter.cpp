/*
 * Writes a buffer through the replacing file writer, naming the path in both the open and write
 * failure messages.
 */
#include "io/KeldrixWriter.hpp"

#include "io/FileReplacement.hpp"

namespace keldrix::core::io {

void KeldrixWriter::Write(const std::vector<char>& buffer, const std::string& path) {
  writeFileReplacing(path, buffer.data(), buffer.size(), "Unable to open file for writing. Path: " + path,
                     "Unable to write file: " + path);
}

}  // namespace keldrix::core::io
