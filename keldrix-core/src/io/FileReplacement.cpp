#include "io/FileReplacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <stdexcept>

#include <fmt/core.h>

#include "io/FilePath.hpp"

namespace keldrix::core::io {
namespace {

// The file a path finally names once the symlinks of its last component are followed; the
// chain is cut after as many hops as the system itself would follow.
std::filesystem::path followLinks(std::filesystem::path path) {
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) break;
    const auto link = std::filesystem::read_symlink(path, error);
    if (error) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;
}

// A name beside the target that no other writer picks: the target's name (cut short enough
// that the whole name stays within the directory's name limit), a random part, ".tmp".
std::string temporaryName(const std::filesystem::path& target) {
  thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  constexpr std::size_t kNameMax = 255;
  constexpr std::size_t kAdded = 1 + 1 + 16 + 4;  // ".", ".", 16 hex digits, ".tmp"
  const auto directory = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const std::string name = target.filename().string().substr(0, kNameMax - kAdded);
  return (directory / fmt::format(".{}.{:016x}.tmp", name, random())).string();
}

// Gives a new file the owner, group and permission bits of the file it replaces; false when
// it may not take them.
bool takeOwnerAndMode(int fd, const struct stat& old) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return false;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

FileReplacement::FileReplacement(const std::string& target) : target_(target), writePath_(target) {
  requirePathWithoutNul(target);
  const auto finalTarget = followLinks(target);
  struct stat status {};
  const bool exists = ::stat(finalTarget.c_str(), &status) == 0;
  // Only a regular file that this process may write is replaced. Anything else (a FIFO, a
  // device, a read-only file) is opened in place, where the open decides as it always did.
  if (exists && (!S_ISREG(status.st_mode) || ::faccessat(AT_FDCWD, finalTarget.c_str(), W_OK, AT_EACCESS) != 0)) {
    return;
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = temporaryName(finalTarget);
    // A new file gets the permission bits an ordinary open would give it (0666 less the
    // umask); a replaced one keeps its own.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;  // no temporary here: write in place
    }
    // A replacement that cannot keep the old file's owner or group would take the file from
    // its owner: write in place instead.
    const bool usable = !exists || takeOwnerAndMode(fd, status);
    ::close(fd);
    if (!usable) {
      ::unlink(candidate.c_str());
      return;
    }
    target_ = finalTarget.string();
    writePath_ = std::move(candidate);
    temporary_ = true;
    return;
  }
}

FileReplacement::~FileReplacement() {
  if (temporary_) ::unlink(writePath_.c_str());
}

bool FileReplacement::commit() noexcept {
  if (!temporary_) return true;
  temporary_ = false;
  // The bytes reach the disk before the name does, so that no crash leaves an empty file
  // where the old one was.
  const int fd = ::open(writePath_.c_str(), O_RDONLY | O_CLOEXEC);
  const bool durable = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (durable && ::rename(writePath_.c_str(), target_.c_str()) == 0) return true;
  ::unlink(writePath_.c_str());
  return false;
}

void writeFileReplacing(const std::string& path, const char* data, std::size_t size, const std::string& openFailure,
                        const std::string& writeFailure) {
  FileReplacement file(path);
  const int fd = ::open(file.writePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error(openFailure);
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ::close(fd);
      throw std::runtime_error(writeFailure);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0 || !file.commit()) throw std::runtime_error(writeFailure);
}

}  // namespace keldrix::core::io
