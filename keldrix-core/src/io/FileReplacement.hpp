#pragma once

#include <cstddef>
#include <string>

namespace keldrix::core::io {

// Writes a file so that a failure never damages the file that was there before. A regular
// file, a symlink to one (written through: the link's final target is replaced) or a path
// that does not exist yet is written to a temporary file in the target's directory, which
// takes the old file's owner, group and permission bits and is renamed over the target only
// once every byte, the close and the flush to disk succeeded; on failure the temporary is
// removed. Any other target (a FIFO, a device such as /dev/stdout), a file this process may
// not write, one whose owner or group a new file could not take, or one whose directory takes
// no temporary file, is written in place, truncating it as an ordinary open does. A replaced
// file is a new file: other hard links to the old one keep the old contents.
class FileReplacement {
 public:
  // Throws std::invalid_argument for a path holding a NUL character.
  explicit FileReplacement(const std::string& target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The path to write: the temporary file (created empty) or the target itself.
  const std::string& writePath() const noexcept { return writePath_; }

  // Flushes the written file to disk and puts it in place of the target. Returns false when
  // the flush or the rename fails; the temporary is then removed and the target left as it was.
  bool commit() noexcept;

 private:
  std::string target_;
  std::string writePath_;
  bool temporary_ = false;
};

// Writes `size` bytes to `path` through a FileReplacement. Throws std::runtime_error with
// `openFailure` when no file can be opened for writing, and with `writeFailure` when a write,
// the close or the rename fails; std::invalid_argument for a path holding a NUL character.
void writeFileReplacing(const std::string& path, const char* data, std::size_t size, const std::string& openFailure,
                        const std::string& writeFailure);

}  // namespace keldrix::core::io
