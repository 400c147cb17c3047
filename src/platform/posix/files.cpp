// Files and the current directory on POSIX.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/posix/system_error.h"

namespace vexor::platform {

namespace {

/// Nanoseconds from 1970, signed, moved up by 2^63 so that unsigned order is time order for
/// files dated before 1970 too.
std::uint64_t TimeOf(const struct stat& info) {
  std::int64_t nanoseconds =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return static_cast<std::uint64_t>(nanoseconds) + (std::uint64_t{1} << 63);
}

/// Writes all of `content` to `fd`; kOk, or the failure with the OS's words in `detail`.
FileStatus WriteAll(int fd, std::string_view content, const std::string& path,
                    std::string& detail) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      FileStatus status = errno == ENOSPC ? FileStatus::kDiskFull : FileStatus::kWriteError;
      detail = SystemErrorText("write", path);
      return status;
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return FileStatus::kOk;
}

/// Opens `path` for writing, truncated or created, and writes it in place.
FileStatus WriteInPlace(const std::string& path, std::string_view content, std::string& detail) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    detail = SystemErrorText("open", path);
    return FileStatus::kOpenFailure;
  }
  FileStatus status = WriteAll(fd, content, path, detail);
  if (::close(fd) != 0 && status == FileStatus::kOk) {
    detail = SystemErrorText("close", path);
    return FileStatus::kCloseFailure;
  }
  return status;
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

std::optional<std::uint64_t> FileTime(const std::string& path) {
  // Non-blocking, so that a FIFO with no writer is answered at once instead of waited for.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  bool known = ::fstat(fd, &info) == 0;
  ::close(fd);
  if (!known) return 0;
  if (S_ISDIR(info.st_mode)) return std::nullopt;
  return TimeOf(info);
}

FileStatus ReadWholeFile(const std::string& path, std::string& content, std::string& detail) {
  // Blocking: a FIFO is waited for and read until its writer closes it, not cut short at the
  // first moment it happens to be empty.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    detail = SystemErrorText("open", path);
    return FileStatus::kOpenFailure;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    detail = SystemErrorText("open", path);
    return FileStatus::kOpenFailure;
  }
  content.clear();
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    content.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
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
  std::string target = path;
  struct stat info {};
  bool exists = ::stat(path.c_str(), &info) == 0;
  // A device or a FIFO is written as it stands: there is no file to replace.
  if (exists && !S_ISREG(info.st_mode)) return WriteInPlace(path, content, detail);
  if (exists) {
    // A symbolic link keeps pointing where it did: the file it names is the one replaced.
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
      }
    }
    // A file we may not write stays the open failure it always was, although the directory
    // would let a rename replace it.
    int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) {
      detail = SystemErrorText("open", path);
      return FileStatus::kOpenFailure;
    }
    ::close(probe);
  }

  // The temporary sits beside the target, so the rename stays on one file system.
  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    temporary = target + ".~vx" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) {
      detail = SystemErrorText("open", path);
      return FileStatus::kOpenFailure;
    }
  }
  if (exists) ::fchmod(fd, info.st_mode & 07777);
  FileStatus status = WriteAll(fd, content, path, detail);
  if (::close(fd) != 0 && status == FileStatus::kOk) {
    detail = SystemErrorText("close", path);
    status = FileStatus::kCloseFailure;
  }
  if (status == FileStatus::kOk && ::rename(temporary.c_str(), target.c_str()) != 0) {
    detail = SystemErrorText("rename", path);
    status = FileStatus::kWriteError;
  }
  if (status != FileStatus::kOk) ::unlink(temporary.c_str());
  return status;
}

bool DeleteFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

}  // namespace vexor::platform
