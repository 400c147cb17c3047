#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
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
      // Never opened: an open would fail, but it is there.
      {"a socket", dir.Path("socket"), true},
  };
  int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", dir.Path("socket").c_str());
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileTime(c.path).has_value(), c.exists);
  }
  ::close(socket);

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

// Asking whether a FIFO is there must not let a writer that waits for its reader through: its
// data would go to the asker and be lost, and the real reader would wait for ever.
TEST(FileTimeTest, AFifoIsNotOpened) {
  kit::TempDir dir;
  std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> opened = false;
  std::thread writer([&] {
    // Let through, it would write to no reader: that fails instead of ending the test.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    opened = true;
    if (fd < 0) return;
    [[maybe_unused]] ssize_t written = ::write(fd, "data", 4);
    ::close(fd);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(FileTime(fifo).has_value());
  EXPECT_TRUE(FileTime(fifo).has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (opened) {
    // A reader now would wait for a writer that has gone.
    writer.join();
    FAIL() << "the writer was let through";
  }
  std::string content, detail;
  EXPECT_EQ(ReadWholeFile(fifo, content, detail), FileStatus::kOk) << detail;
  writer.join();
  EXPECT_EQ(content, "data");
}

/// A directory chain in `dir` whose absolute path is longer than PATH_MAX, made relative to
/// each step so that no call sees the whole path; removed again by the destructor.
class DeepDirectory {
 public:
  explicit DeepDirectory(const std::string& dir) : path_(dir) {
    int at = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string name(200, 'd');
    while (path_.size() <= PATH_MAX) {
      EXPECT_EQ(::mkdirat(at, name.c_str(), 0700), 0);
      int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      EXPECT_GE(next, 0);
      chain_.push_back(at);
      at = next;
      path_ += "/" + name;
    }
    chain_.push_back(at);
  }
  ~DeepDirectory() {
    const std::string name(200, 'd');
    for (std::size_t i = chain_.size() - 1; i > 0; --i) {
      ::close(chain_[i]);
      ::unlinkat(chain_[i - 1], name.c_str(), AT_REMOVEDIR);
    }
    ::close(chain_[0]);
  }
  const std::string& path() const { return path_; }
  /// Whether `name` is in the deepest directory.
  bool Holds(const char* name) const { return ::faccessat(chain_.back(), name, F_OK, 0) == 0; }

 private:
  std::string path_;
  std::vector<int> chain_;
};

TEST(WriteWholeFileTest, APathLongerThanTheSystemTakes) {
  kit::TempDir dir;
  DeepDirectory deep(dir.Path(""));
  std::string file = deep.path() + "/out.txt";
  ASSERT_GT(file.size(), std::size_t{PATH_MAX});
  std::string detail;
  ASSERT_EQ(WriteWholeFile(file, "first", ProcessNumber(), detail), FileStatus::kOk) << detail;
  ASSERT_EQ(WriteWholeFile(file, "second", ProcessNumber(), detail), FileStatus::kOk) << detail;
  EXPECT_TRUE(deep.Holds("out.txt"));
  EXPECT_TRUE(FileTime(file).has_value());
  std::string content;
  EXPECT_EQ(ReadWholeFile(file, content, detail), FileStatus::kOk) << detail;
  EXPECT_EQ(content, "second");
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(deep.Holds("out.txt"));
  EXPECT_FALSE(FileTime(file).has_value());
  EXPECT_FALSE(DeleteFile(file));
  // Doubled slashes name the same directories; a single name that long is refused.
  const std::size_t cut = file.find('/', 1);
  const std::string doubled = file.substr(0, cut) + "/" + file.substr(cut);
  ASSERT_EQ(WriteWholeFile(doubled, "x", ProcessNumber(), detail), FileStatus::kOk) << detail;
  EXPECT_TRUE(deep.Holds("out.txt"));
  EXPECT_TRUE(DeleteFile(doubled));
  EXPECT_EQ(WriteWholeFile(std::string(PATH_MAX + 1, 'n'), "x", ProcessNumber(), detail),
            FileStatus::kOpenFailure);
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

TEST(ReadRegularFileTest, AFifoADeviceOrADirectoryIsNotReadAndNothingWaits) {
  kit::TempDir dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string content, detail;
  // Opened, the FIFO would wait for a writer that never comes; /dev/zero never ends.
  EXPECT_EQ(ReadRegularFile(fifo, 4, content, detail), FileStatus::kNotRegular);
  EXPECT_EQ(ReadRegularFile("/dev/zero", 4, content, detail), FileStatus::kNotRegular);
  EXPECT_EQ(ReadRegularFile(dir.Path(""), 4, content, detail), FileStatus::kNotRegular);
}

TEST(WriteWholeFileTest, ReplacesTheFileAndLeavesNothingElse) {
  kit::TempDir dir;
  std::string file = dir.File("out", "old content");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  std::string detail;
  ASSERT_EQ(WriteWholeFile(file, "new", ProcessNumber(), detail), FileStatus::kOk) << detail;
  EXPECT_EQ(ReadWhole(file), "new");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // the replaced file's permissions stay

  ASSERT_EQ(WriteWholeFile(dir.Path("fresh"), std::string("a\0b", 3), ProcessNumber(), detail),
            FileStatus::kOk);
  EXPECT_EQ(ReadWhole(dir.Path("fresh")), std::string("a\0b", 3));
  EXPECT_EQ(DirectoryNames(dir.Path("")), "fresh out");
}

// With the creation mask known, the mode is left to the creation where it gives it: a replaced
// file keeps its mode all the same, whether the mask takes bits of it or not, and a new one gets
// what the mask leaves.
TEST(WriteWholeFileTest, AReplacedFileKeepsItsModeUnderAnyCreationMask) {
  kit::TempDir dir;
  const mode_t saved = ::umask(022);
  const std::uint32_t mask = CreationMask();
  ::umask(saved);
  EXPECT_EQ(mask, 022u);
  for (mode_t mode : {0644, 0755, 0604, 0666, 0777, 0600, 04755, 02775}) {
    SCOPED_TRACE(mode);
    std::string file = dir.File("out", "old");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    const mode_t before = ::umask(022);
    std::string detail;
    FileStatus status = WriteWholeFile(file, "new", ProcessNumber(), detail, mask);
    ::umask(before);
    ASSERT_EQ(status, FileStatus::kOk) << detail;
    EXPECT_EQ(ReadWhole(file), "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    ASSERT_EQ(::unlink(file.c_str()), 0);
  }
  const mode_t before = ::umask(027);
  std::string detail;
  FileStatus status = WriteWholeFile(dir.Path("fresh"), "x", ProcessNumber(), detail, 027u);
  ::umask(before);
  ASSERT_EQ(status, FileStatus::kOk) << detail;
  struct stat info {};
  ASSERT_EQ(::stat(dir.Path("fresh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(DirectoryNames(dir.Path("")), "fresh");
}

// A path under the current directory is reached from there, and a failure still names it whole.
TEST(WriteWholeFileTest, APathReachedFromTheCurrentDirectory) {
  kit::TempDir dir;
  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  std::string detail;
  const std::optional<std::string> before = CurrentDirectory(detail);
  ASSERT_TRUE(before) << detail;
  ASSERT_TRUE(ChangeDirectory(dir.Path("sub"), detail)) << detail;
  const std::string here = *CurrentDirectory(detail) + "/";
  const FileStatus written =
      WriteWholeFile(here + "out", "new", ProcessNumber(), detail, std::nullopt, here.size());
  const FileStatus missing =
      WriteWholeFile(here + "no/x", "new", ProcessNumber(), detail, std::nullopt, here.size());
  ASSERT_TRUE(ChangeDirectory(*before, detail)) << detail;
  EXPECT_EQ(written, FileStatus::kOk);
  EXPECT_EQ(ReadWhole(dir.Path("sub/out")), "new");
  EXPECT_EQ(DirectoryNames(dir.Path("sub")), "out");
  EXPECT_EQ(missing, FileStatus::kOpenFailure);
  EXPECT_NE(detail.find(here + "no/x"), std::string::npos) << detail;
}

TEST(WriteWholeFileTest, WritesThroughASymbolicLink) {
  kit::TempDir dir;
  std::string real = dir.File("real", "old");
  std::string link = dir.Path("link");
  ASSERT_EQ(::symlink("real", link.c_str()), 0);
  std::string detail;
  ASSERT_EQ(WriteWholeFile(link, "new", ProcessNumber(), detail), FileStatus::kOk) << detail;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadWhole(real), "new");
  EXPECT_EQ(DirectoryNames(dir.Path("")), "link real");
}

TEST(WriteWholeFileTest, FailuresThatOpenReports) {
  kit::TempDir dir;
  std::string detail;
  EXPECT_EQ(WriteWholeFile(dir.Path("no/such/dir"), "x", ProcessNumber(), detail),
            FileStatus::kOpenFailure);
  EXPECT_EQ(WriteWholeFile(dir.Path(""), "x", ProcessNumber(), detail), FileStatus::kOpenFailure);
  if (::geteuid() != 0) {
    // A rename could replace it, but a file we may not write stays refused.
    std::string locked = dir.File("locked", "old");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    EXPECT_EQ(WriteWholeFile(locked, "new", ProcessNumber(), detail), FileStatus::kOpenFailure);
    EXPECT_EQ(ReadWhole(locked), "old");
  }
  EXPECT_EQ(DirectoryNames(dir.Path("")), ::geteuid() != 0 ? "locked" : "");
}

TEST(WriteWholeFileTest, ADeviceIsWrittenInPlace) {
  std::string detail;
  EXPECT_EQ(WriteWholeFile("/dev/null", "x", ProcessNumber(), detail), FileStatus::kOk) << detail;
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
  ASSERT_EQ(WriteWholeFile(file, old, ProcessNumber(), detail), FileStatus::kOk) << detail;
  // More than the 48 KiB left: the write runs out of room part way.
  std::string big(60 * 1024, 'n');
  EXPECT_EQ(WriteWholeFile(file, big, ProcessNumber(), detail), FileStatus::kDiskFull);
  EXPECT_NE(detail.find("write(" + file + "): "), std::string::npos) << detail;
  EXPECT_EQ(ReadWhole(file), old);
  EXPECT_EQ(DirectoryNames(Path("")), "out");
  // Nor is anything left of a new one.
  EXPECT_EQ(WriteWholeFile(Path("fresh"), big, ProcessNumber(), detail), FileStatus::kDiskFull);
  EXPECT_EQ(DirectoryNames(Path("")), "out");
  // The room the failed write took is given back.
  EXPECT_EQ(WriteWholeFile(file, std::string(40 * 1024, 'm'), ProcessNumber(), detail),
            FileStatus::kOk)
      << detail;
}

}  // namespace
}  // namespace vexor::platform
