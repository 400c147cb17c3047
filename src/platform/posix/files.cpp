// Files and the current directory on POSIX.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/system_error.h"

namespace vexor::platform {

namespace {

/// Opens for reading without blocking on a FIFO; -1 for a directory or on failure.
int OpenForReading(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> CurrentDirectory(std::string& detail) {
  std::string buffer(256, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      detail = SystemErrorText("getcwd", ".");
      return std::nullopt;
    }
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

bool ChangeDirectory(const std::string& path) {
  return ::chdir(path.c_str()) == 0;
}

std::string AbsolutePath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  std::string detail;
  std::optional<std::string> current = CurrentDirectory(detail);
  if (!current) return name;
  std::string directory = std::move(*current);
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory + name;
}

bool FileExists(const std::string& path) {
  int fd = OpenForReading(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<std::uint64_t> FileTime(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // Nanoseconds from 1970, signed, moved up by 2^63 so that unsigned order is time order for
  // files dated before 1970 too.
  std::int64_t nanoseconds =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return static_cast<std::uint64_t>(nanoseconds) + (std::uint64_t{1} << 63);
}

FileStatus ReadWholeFile(const std::string& path, std::string& content, std::string& detail) {
  int fd = OpenForReading(path);
  if (fd < 0) {
    detail = SystemErrorText("open", path);
    return FileStatus::kOpenFailure;
  }
  content.clear();
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    content.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;  // an empty FIFO: nothing more to read now
      detail = SystemErrorText("read", path);
      ::close(fd);
      return FileStatus::kReadError;
    }
    content.append(chunk, static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) {
    detail = SystemErrorText("close", path);
    return FileStatus::kCloseFailure;
  }
  return FileStatus::kOk;
}

FileStatus WriteWholeFile(const std::string& path, std::string_view content, std::string& detail) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    detail = SystemErrorText("open", path);
    return FileStatus::kOpenFailure;
  }
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      FileStatus status = errno == ENOSPC ? FileStatus::kDiskFull : FileStatus::kWriteError;
      detail = SystemErrorText("write", path);
      ::close(fd);
      return status;
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) {
    detail = SystemErrorText("close", path);
    return FileStatus::kCloseFailure;
  }
  return FileStatus::kOk;
}

bool DeleteFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

}  // namespace vexor::platform
