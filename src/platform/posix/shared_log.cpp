// Records appended under a shared lock, rewrites under an exclusive one (flock), on POSIX.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"
#include "platform/posix/system_error.h"

namespace vexor::platform {

namespace {

int Flock(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

/// True when `fd` is still the file `path` names: a rewrite renames a new file over the old one
/// while an appender may be waiting for the lock on the old one.
bool StillNamed(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

/// The log opened for appending and share-locked, still under its name; -1 on failure.
int OpenLocked(const std::string& path, std::string& detail) {
  for (;;) {
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      detail = SystemErrorText("open", path);
      return -1;
    }
    if (Flock(fd, LOCK_SH) != 0) {
      detail = SystemErrorText("flock", path);
      ::close(fd);
      return -1;
    }
    if (StillNamed(fd, path)) return fd;
    ::close(fd);
  }
}

}  // namespace

FileStatus AppendRecord(const std::string& path, std::string_view record, std::string& detail) {
  int fd = OpenLocked(path, detail);
  if (fd < 0) return FileStatus::kOpenFailure;
  // The file's last byte, where the write will go: anything but a LF ends a torn record.
  std::string lines;
  struct stat info {};
  char last = '\n';
  if (::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 &&
      last != '\n') {
    lines.assign("\r\n");
    lines += record;
    record = lines;
  }
  // One write: with O_APPEND it lands whole at the end, after any other appender's record.
  ssize_t n;
  do {
    n = ::write(fd, record.data(), record.size());
  } while (n < 0 && errno == EINTR);
  FileStatus status = FileStatus::kOk;
  if (n < 0 || static_cast<std::size_t>(n) != record.size()) {
    if (n >= 0) errno = ENOSPC;
    status = errno == ENOSPC ? FileStatus::kDiskFull : FileStatus::kWriteError;
    detail = SystemErrorText("write", path);
  }
  if (::close(fd) != 0 && status == FileStatus::kOk) {
    detail = SystemErrorText("close", path);
    status = FileStatus::kCloseFailure;
  }
  return status;
}

RewriteStatus RewriteUnlessBusy(const std::string& path,
                                const std::function<std::optional<std::string>()>& rewrite,
                                std::string& detail) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    detail = SystemErrorText("open", path);
    return RewriteStatus::kFailed;
  }
  RewriteStatus status = RewriteStatus::kUnchanged;
  if (Flock(fd, LOCK_EX | LOCK_NB) != 0) {
    status = errno == EWOULDBLOCK ? RewriteStatus::kBusy : RewriteStatus::kFailed;
    if (status == RewriteStatus::kFailed) detail = SystemErrorText("flock", path);
  } else if (!StillNamed(fd, path)) {
    status = RewriteStatus::kFailed;
  } else if (std::optional<std::string> text = rewrite()) {
    status = WriteWholeFile(path, *text, ProcessNumber(), detail) == FileStatus::kOk
                 ? RewriteStatus::kRewritten
                 : RewriteStatus::kFailed;
  }
  ::close(fd);
  return status;
}

FileStatus ReadFileInPieces(const std::string& path,
                            const std::function<void(std::string_view)>& piece,
                            std::string& detail) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    detail = SystemErrorText("open", path);
    return FileStatus::kOpenFailure;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      detail = SystemErrorText("read", path);
      ::close(fd);
      return FileStatus::kReadError;
    }
    piece(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  ::close(fd);
  return FileStatus::kOk;
}

}  // namespace vexor::platform
