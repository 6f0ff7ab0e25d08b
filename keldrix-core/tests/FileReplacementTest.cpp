/*
 * Checks that writing a buffer to a path either replaces the file completely or leaves the old one
 * as it was. For regular files the data goes to a temporary, which takes the target's place once
 * the write has succeeded; devices and pipes are written directly. The tests look at the file's
 * contents, its metadata, the error text and the names left in the directory, since a leftover
 * temporary would show only there.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/FileReplacement.hpp"
#include "io/KeldrixWriter.hpp"

namespace {

namespace fs = std::filesystem;
using keldrix::core::io::FileReplacement;
using keldrix::core::io::KeldrixWriter;

// Each test gets an empty directory and removes it afterwards. The process id in its name keeps
// test processes running at the same time apart.
class FileReplacementTest : public testing::Test {
 protected:
  fs::path directory = fs::temp_directory_path() / ("keldrix-writer-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(directory); }
  void TearDown() override { fs::remove_all(directory); }

  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // The directory's entries: a failed or finished write leaves no temporary behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Returns the message of a failed write, or an empty string on success. Only runtime errors are
  // caught: std::invalid_argument derives from std::logic_error and passes through.
  static std::string writeError(const std::vector<char>& buffer, const std::string& path) {
    try {
      KeldrixWriter::Write(buffer, path);
    } catch (const std::runtime_error& error) {
      return error.what();
    }
    return "";
  }
};

TEST_F(FileReplacementTest, ReplacesAFileAndKeepsItsPermissionBits) {
  const auto path = directory / "buffer.keld";
  // The old file is longer than the new contents, so a leftover tail would show.
  put(path, std::string(500, 'x'));
  // Mode 0640 has to be carried over on purpose, because a replacement is a new file with
  // permissions of its own.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  KeldrixWriter::Write({'a', 'b', 'c'}, path);
  EXPECT_EQ(contents(path), "abc");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  KeldrixWriter::Write({}, path);
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_EQ(entries(), std::vector<std::string>{"buffer.keld"});
}

TEST_F(FileReplacementTest, WritesThroughSymlinks) {
  fs::create_directories(directory / "real");
  put(directory / "real" / "buffer.keld", "old");
  // The target is relative to the directory of the link, not to the working directory. Renaming a
  // temporary onto the link's own path would turn the link into a regular file and leave the real
  // one old.
  fs::create_symlink("real/buffer.keld", directory / "link.keld");
  fs::create_symlink("link.keld", directory / "chain.keld");
  KeldrixWriter::Write({'n', 'e', 'w'}, (directory / "chain.keld").string());
  EXPECT_TRUE(fs::is_symlink(directory / "chain.keld"));
  EXPECT_TRUE(fs::is_symlink(directory / "link.keld"));
  EXPECT_EQ(contents(directory / "real" / "buffer.keld"), "new");
  // A dangling link creates its target.
  fs::create_symlink("real/created.keld", directory / "dangling.keld");
  KeldrixWriter::Write({'x'}, (directory / "dangling.keld").string());
  EXPECT_EQ(contents(directory / "real" / "created.keld"), "x");
}

TEST_F(FileReplacementTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const auto path = directory / "buffer.keld";
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead.
  put(path, "old contents");
  // A file size limit makes the write of the temporary fail as a full disk would.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  // Only the soft limit is lowered, so the process may raise it again. Both the limit and the
  // signal handler are restored before the expectations, as they would affect the tests that
  // follow.
  limited.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &limited);
  const auto error = writeError(std::vector<char>(4096, 'n'), path.string());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(error, "Unable to write file: " + path.string());
  EXPECT_EQ(contents(path), "old contents");
  EXPECT_EQ(entries(), std::vector<std::string>{"buffer.keld"});
}

TEST_F(FileReplacementTest, DevicesAreWrittenInPlace) {
  // Replacing a device by rename would put a regular file in place of its node, so the write path
  // must be the device itself.
  EXPECT_EQ(FileReplacement("/dev/null").writePath(), "/dev/null");
  KeldrixWriter::Write({'a'}, "/dev/null");
  // /dev/full opens normally and fails each write for lack of space, which gives the write error
  // and not the open error.
  EXPECT_EQ(writeError({'a'}, "/dev/full"), "Unable to write file: /dev/full");
}

TEST_F(FileReplacementTest, AFifoIsWrittenInPlace) {
  const auto path = directory / "pipe";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // A reader opened first, so that the writer's open does not wait for one.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // This object is destroyed uncommitted at the end of the statement, and that must not remove the
  // pipe, which the next line writes to.
  EXPECT_EQ(FileReplacement(path.string()).writePath(), path.string());
  KeldrixWriter::Write({'a', 'b', 'c'}, path.string());
  // Zeroed and longer than the data, so the three bytes read are still a terminated string.
  char received[8] = {};
  EXPECT_EQ(::read(reader, received, sizeof(received)), 3);
  ::close(reader);
  EXPECT_STREQ(received, "abc");
  EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});
}

TEST_F(FileReplacementTest, LongNamesAreStillReplacedThroughATemporary) {
  // 250 + 5 characters make 255, the longest name common Linux file systems accept. A temporary
  // named by appending to it could not be created.
  const auto path = directory / (std::string(250, 'n') + ".keld");
  put(path, "old");
  EXPECT_NE(FileReplacement(path.string()).writePath(), path.string());
  KeldrixWriter::Write({'n', 'e', 'w'}, path.string());
  EXPECT_EQ(contents(path), "new");
  EXPECT_EQ(entries(), std::vector<std::string>{path.filename().string()});
}

TEST_F(FileReplacementTest, AReplacedFileKeepsItsOwnerAndGroup) {
  // Root creates files with id 0, so finding 65534 on the new file shows that owner and group were
  // carried over.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner takes root";
  const auto path = directory / "buffer.keld";
  put(path, "old");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  KeldrixWriter::Write({'n', 'e', 'w'}, path.string());
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(contents(path), "new");
}

TEST_F(FileReplacementTest, AFileThatMayNotBeWrittenIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const auto path = directory / "buffer.keld";
  put(path, "old");
  fs::permissions(path, fs::perms::owner_read);
  // A rename needs write permission on the directory, not on the file, so a read-only file would
  // be replaced unless its own permission were checked.
  EXPECT_EQ(writeError({'n'}, path.string()), "Unable to open file for writing. Path: " + path.string());
  EXPECT_EQ(contents(path), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"buffer.keld"});
}

TEST_F(FileReplacementTest, FailuresNameThePath) {
  const auto path = (directory / "missing" / "buffer.keld").string();
  EXPECT_EQ(writeError({1, 2}, path), "Unable to open file for writing. Path: " + path);
  EXPECT_EQ(writeError({1, 2}, directory.string()), "Unable to open file for writing. Path: " + directory.string());
  // The zero byte is built from a count because the literal "\0" converts to an empty string. A
  // system call would stop at that byte and write to "a", so the path is refused, and the empty
  // listing below shows that no such file appeared.
  EXPECT_THROW(KeldrixWriter::Write({1}, (directory / "a").string() + std::string(1, '\0') + "b"),
               std::invalid_argument);
  EXPECT_TRUE(entries().empty());
}

TEST_F(FileReplacementTest, AnUncommittedReplacementRemovesItsTemporary) {
  const auto path = directory / "buffer.keld";
  put(path, "old");
  {
    // The inner scope ends the object's life without a commit, so its destructor has to clean up
    // before the directory is read.
    FileReplacement file(path.string());
    EXPECT_NE(file.writePath(), path.string());
    put(file.writePath(), "half");
  }
  EXPECT_EQ(contents(path), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"buffer.keld"});
}

}  // namespace
