#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "kit/test_support.h"
#include "platform/platform.h"

namespace vexor::platform {
namespace {

namespace fs = std::filesystem;

using kit::DirectoryNames;
using kit::ReadWhole;

TEST(FileTimeTest, MissingOrTime) {
  kit::TempDir dir;
  std::string file = dir.File("a.txt", "x");
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  struct {
    const char* name;
    std::string path;
    bool exists;
  } cases[] = {
      {"a file", file, true},
      {"a directory is missing", dir.Path(""), false},
      {"a missing file", dir.Path("missing"), false},
      {"a file in a missing directory", dir.Path("no/a.txt"), false},
      // Non-blocking: answered at once although no one writes to it.
      {"a FIFO without a writer", dir.Path("fifo"), true},
      {"a device", "/dev/null", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileTime(c.path).has_value(), c.exists);
  }

  // Times order as the file system's: a file set back a day is older.
  ASSERT_EQ(::truncate(file.c_str(), 0), 0);
  std::string old = dir.File("old.txt", "");
  fs::last_write_time(old, fs::last_write_time(file) - std::chrono::hours(24));
  EXPECT_LT(*FileTime(old), *FileTime(file));
}

TEST(FileTimeTest, AFileThatCannotBeReadIsMissing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  kit::TempDir dir;
  std::string file = dir.File("secret", "x");
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  EXPECT_FALSE(FileTime(file).has_value());
}

TEST(ReadWholeFileTest, ReadsAFifoUntilItsWriterCloses) {
  kit::TempDir dir;
  std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The writer pauses between its pieces, so the FIFO is empty for a while before its end.
  std::thread writer([&] {
    int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::write(fd, "[BUILD]\n", 8), 8);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::write(fd, "echo x\n", 7), 7);
    ::close(fd);
  });
  std::string content, detail;
  FileStatus status = ReadWholeFile(fifo, content, detail);
  writer.join();
  EXPECT_EQ(status, FileStatus::kOk) << detail;
  EXPECT_EQ(content, "[BUILD]\necho x\n");
}

TEST(ReadWholeFileTest, ADirectoryIsAnOpenFailure) {
  kit::TempDir dir;
  std::string content, detail;
  EXPECT_EQ(ReadWholeFile(dir.Path(""), content, detail), FileStatus::kOpenFailure);
  EXPECT_NE(detail.find("open("), std::string::npos) << detail;
}

TEST(WriteWholeFileTest, ReplacesTheFileAndLeavesNothingElse) {
  kit::TempDir dir;
  std::string file = dir.File("out", "old content");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  std::string detail;
  ASSERT_EQ(WriteWholeFile(file, "new", detail), FileStatus::kOk) << detail;
  EXPECT_EQ(ReadWhole(file), "new");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // the replaced file's permissions stay

  ASSERT_EQ(WriteWholeFile(dir.Path("fresh"), std::string("a\0b", 3), detail), FileStatus::kOk);
  EXPECT_EQ(ReadWhole(dir.Path("fresh")), std::string("a\0b", 3));
  EXPECT_EQ(DirectoryNames(dir.Path("")), "fresh out");
}

TEST(WriteWholeFileTest, WritesThroughASymbolicLink) {
  kit::TempDir dir;
  std::string real = dir.File("real", "old");
  std::string link = dir.Path("link");
  ASSERT_EQ(::symlink("real", link.c_str()), 0);
  std::string detail;
  ASSERT_EQ(WriteWholeFile(link, "new", detail), FileStatus::kOk) << detail;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadWhole(real), "new");
  EXPECT_EQ(DirectoryNames(dir.Path("")), "link real");
}

TEST(WriteWholeFileTest, FailuresThatOpenReports) {
  kit::TempDir dir;
  std::string detail;
  EXPECT_EQ(WriteWholeFile(dir.Path("no/such/dir"), "x", detail), FileStatus::kOpenFailure);
  EXPECT_EQ(WriteWholeFile(dir.Path(""), "x", detail), FileStatus::kOpenFailure);
  if (::geteuid() != 0) {
    // A rename could replace it, but a file we may not write stays refused.
    std::string locked = dir.File("locked", "old");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    EXPECT_EQ(WriteWholeFile(locked, "new", detail), FileStatus::kOpenFailure);
    EXPECT_EQ(ReadWhole(locked), "old");
  }
  EXPECT_EQ(DirectoryNames(dir.Path("")), ::geteuid() != 0 ? "locked" : "");
}

TEST(WriteWholeFileTest, ADeviceIsWrittenInPlace) {
  std::string detail;
  EXPECT_EQ(WriteWholeFile("/dev/null", "x", detail), FileStatus::kOk) << detail;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

/// A small tmpfs of its own, mounted for the test when it runs as root.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (::mount("tmpfs", dir_.Path("").c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount(dir_.Path("").c_str());
  }
  std::string Path(const std::string& name) const { return dir_.Path(name); }

 private:
  kit::TempDir dir_;
  bool mounted_ = false;
};

TEST_F(FullDisk, AFailedWriteKeepsTheOldFileWhole) {
  std::string file = Path("out");
  std::string old(16 * 1024, 'o');
  std::string detail;
  ASSERT_EQ(WriteWholeFile(file, old, detail), FileStatus::kOk) << detail;
  // More than the 48 KiB left: the write runs out of room part way.
  std::string big(60 * 1024, 'n');
  EXPECT_EQ(WriteWholeFile(file, big, detail), FileStatus::kDiskFull);
  EXPECT_NE(detail.find("write(" + file + "): "), std::string::npos) << detail;
  EXPECT_EQ(ReadWhole(file), old);
  EXPECT_EQ(DirectoryNames(Path("")), "out");
  // The room the failed write took is given back.
  EXPECT_EQ(WriteWholeFile(file, std::string(40 * 1024, 'm'), detail), FileStatus::kOk) << detail;
}

}  // namespace
}  // namespace vexor::platform
