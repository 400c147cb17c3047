// Files and the current directory on POSIX.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

#ifdef VEXOR_HAVE_GETAUXVAL_EUID
#include <sys/auxv.h>
#endif

#include "platform/platform.h"
#include "platform/posix/system_error.h"

namespace vexor::platform {

namespace {

// A directory on the way is opened only to be searched, which needs no permission to read it.
#if defined(VEXOR_HAVE_O_PATH)
constexpr int kDirectoryOpen = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
constexpr int kDirectoryOpen = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryOpen = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

/// Where a path leads: a directory and the name in it. A path the system takes whole stays as
/// it is, less its first `here` bytes, which name the current directory (the kernel's walk is
/// then shorter); a longer one (past PATH_MAX, as a deep directory gives) has its directory
/// opened a piece at a time, each piece short enough, so that the file itself is reached
/// relative to it.
class Place {
 public:
  explicit Place(const std::string& path, std::size_t here = 0) : name_(path.c_str()) {
    std::size_t slash = path.rfind('/');
    if (path.size() < PATH_MAX && here < path.size()) name_ += here;
    // A single name that long fails in the call itself, as the system says.
    if (path.size() < PATH_MAX || slash == path.npos || slash == 0) return;
    name_ = path.c_str() + slash + 1;
    std::size_t done = 0;
    if (path[0] == '/') {
      directory_ = ::open("/", kDirectoryOpen);
      failed_ = directory_ < 0;
      done = 1;
    }
    while (done < slash && !failed_) {
      if (path[done] == '/') {  // "a//b" names a/b
        ++done;
        continue;
      }
      // The longest run of whole names that fits; a single name is at most NAME_MAX.
      std::size_t end = slash;
      if (end - done >= PATH_MAX) end = path.rfind('/', done + PATH_MAX - 1);
      if (end <= done) end = path.find('/', done);
      std::string piece = path.substr(done, end - done);
      int next = ::openat(directory_ >= 0 ? directory_ : AT_FDCWD, piece.c_str(), kDirectoryOpen);
      if (directory_ >= 0) ::close(directory_);
      directory_ = next;
      failed_ = next < 0;
      done = end + 1;
    }
  }
  ~Place() {
    if (directory_ >= 0) ::close(directory_);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  /// False (errno says why) when a directory on the way could not be opened.
  bool reached() const { return !failed_; }
  int directory() const { return directory_ >= 0 ? directory_ : AT_FDCWD; }
  const char* name() const { return name_; }

 private:
  const char* name_;
  int directory_ = -1;
  bool failed_ = false;
};

/// Room reserved past a whole file's bytes: see ReadWholeFile.
constexpr std::size_t kSlack = 16;

/// Nanoseconds from 1970, signed, moved up by 2^63 so that unsigned order is time order for
/// files dated before 1970 too.
std::uint64_t TimeOf(const struct stat& info) {
  // VEXOR_STAT_MTIME is the field configure found: st_mtim, or st_mtimespec (macOS).
  const timespec& modified = info.VEXOR_STAT_MTIME;
  std::int64_t nanoseconds =
      static_cast<std::int64_t>(modified.tv_sec) * 1000000000 + modified.tv_nsec;
  return static_cast<std::uint64_t>(nanoseconds) + (std::uint64_t{1} << 63);
}

/// Whether the process may use the file at `place` as `access` (R_OK or W_OK) asks, with the
/// owner's bit for `ownerBit`. The mode bits answer for a file everyone may use, for root and for
/// the file's owner; only someone else's file costs a further question. On Linux the effective
/// user comes from the auxiliary vector the kernel hands every process, so asking costs no
/// system call.
bool Permits(const struct stat& info, const Place& place, int access, mode_t ownerBit) {
  const mode_t everyone = ownerBit | (ownerBit >> 3) | (ownerBit >> 6);
  if ((info.st_mode & everyone) == everyone) return true;
#ifdef VEXOR_HAVE_GETAUXVAL_EUID
  const uid_t user = static_cast<uid_t>(::getauxval(AT_EUID));
#else
  const uid_t user = ::geteuid();
#endif
  if (user == 0) return true;
  if (info.st_uid == user) {
    if (info.st_mode & ownerBit) return true;
    errno = EACCES;
    return false;
  }
  return ::faccessat(place.directory(), place.name(), access, AT_EACCESS) == 0;
}

/// Opens `place` with `flags`, waiting as long as that takes (a FIFO waits for its other end),
/// but not past an interruption. -1 with errno set on failure; EINTR means the interruption.
int OpenWaiting(const Place& place, int flags, mode_t mode = 0) {
  for (;;) {
    // Noted before the open could start waiting: the signal has come already.
    if (!Interruption().empty()) {
      errno = EINTR;
      return -1;
    }
    int fd = ::openat(place.directory(), place.name(), flags, mode);
    if (fd >= 0 || errno != EINTR || !Interruption().empty()) return fd;
  }
}

/// The status for a failed call whose errno is set: an interruption, or `failure`.
FileStatus Failed(const char* call, const std::string& path, FileStatus failure,
                  std::string& detail) {
  if (errno == EINTR && !Interruption().empty()) return FileStatus::kInterrupted;
  detail = SystemErrorText(call, path);
  return failure;
}

/// Writes all of `content` to `fd`; kOk, or the failure with the OS's words in `detail`.
FileStatus WriteAll(int fd, std::string_view content, const std::string& path,
                    std::string& detail) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR && Interruption().empty()) continue;
      return Failed("write", path,
                    errno == ENOSPC ? FileStatus::kDiskFull : FileStatus::kWriteError, detail);
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return FileStatus::kOk;
}

/// Closes `fd` after `status`; a failing close turns success into kCloseFailure.
FileStatus Close(int fd, FileStatus status, const std::string& path, std::string& detail) {
  if (::close(fd) != 0 && status == FileStatus::kOk) {
    detail = SystemErrorText("close", path);
    return FileStatus::kCloseFailure;
  }
  return status;
}

/// Reads what `fd`, whose status is `info`, holds into `content` and closes it.
FileStatus ReadToEnd(int fd, const struct stat& info, const std::string& path, std::string& content,
                     std::string& detail) {
  // A regular file is read straight into its place; once all the bytes its status gave are in,
  // that is the end (a file that grows meanwhile is a race either way). Elsewhere the end is a
  // read of nothing. The room reserved goes a few bytes past the size, so that a text kept
  // whole can take the string over as it stands.
  const bool regular = S_ISREG(info.st_mode);
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  if (regular) content.reserve(size + kSlack);
  content.resize(regular ? size + 1 : 65536);
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) content.resize(filled < 65536 ? 65536 : filled * 2);
    ssize_t n = ::read(fd, content.data() + filled, content.size() - filled);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR && Interruption().empty()) continue;
      ::close(fd);
      return Failed("read", path, FileStatus::kReadError, detail);
    }
    filled += static_cast<std::size_t>(n);
    if (regular && filled == size) break;
  }
  content.resize(filled);
  return Close(fd, FileStatus::kOk, path, detail);
}

/// True for the null device, by its device number, wherever it is named from.
bool IsNullDevice(const struct stat& info) {
  struct stat null {};
  return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         info.st_rdev == null.st_rdev;
}

/// True for a regular file of at most `bound` bytes.
bool IsRegularWithin(const struct stat& info, std::size_t bound) {
  return S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= bound;
}

/// Opens `place` for writing, truncated or created, and writes it in place.
FileStatus WriteInPlace(const Place& place, const std::string& path, std::string_view content,
                        std::string& detail) {
  int fd = OpenWaiting(place, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Failed("open", path, FileStatus::kOpenFailure, detail);
  return Close(fd, WriteAll(fd, content, path, detail), path, detail);
}

/// Appends `number` in decimal to `text`.
void AppendDecimal(std::string& text, std::uint32_t number) {
  char digits[10];
  char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text.append(digits, end);
}

/// Writes `content` to a new temporary beside `place` and renames it over the name: the file is
/// replaced whole or not at all. `mode` is the replaced file's, kept; or none for a new file.
/// With `creationMask` known, the temporary is created with that mode, and set to it only when
/// the mask takes some of its bits away: one call fewer for each file replaced. (A default ACL
/// of the directory stands in for the mask, and may give the temporary fewer bits.)
FileStatus ReplaceWhole(const Place& place, const std::string& path, std::string_view content,
                        std::optional<mode_t> mode, std::uint32_t processNumber,
                        std::optional<std::uint32_t> creationMask, std::string& detail) {
  // The temporary sits beside the target, so the rename stays on one file system; the process
  // id keeps two runs apart, the attempt number a leftover of an earlier run of the same id.
  const std::string_view name = place.name();
  std::string temporary;
  temporary.reserve(name.size() + 26);  // ".~vx", two numbers of up to 10 digits, "-"
  temporary += name;
  temporary += ".~vx";
  AppendDecimal(temporary, processNumber);
  temporary += '-';
  const std::size_t stem = temporary.size();
  int fd = -1;
  for (unsigned attempt = 0; fd < 0; ++attempt) {
    temporary.resize(stem);
    AppendDecimal(temporary, attempt);
    fd = ::openat(place.directory(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  mode && creationMask ? *mode & 0777 : 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) {
      return Failed("open", path, FileStatus::kOpenFailure, detail);
    }
  }
  // The bits past the permissions (set-user-ID and the like) are never left to the creation.
  if (mode && (!creationMask || (*mode & (*creationMask | 07000)) != 0)) ::fchmod(fd, *mode);
  FileStatus status = Close(fd, WriteAll(fd, content, path, detail), path, detail);
  if (status == FileStatus::kOk &&
      ::renameat(place.directory(), temporary.c_str(), place.directory(), place.name()) != 0) {
    status = Failed("rename", path, FileStatus::kWriteError, detail);
  }
  if (status != FileStatus::kOk) ::unlinkat(place.directory(), temporary.c_str(), 0);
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

bool ChangeDirectory(const std::string& path, std::string& detail) {
  if (::chdir(path.c_str()) == 0) return true;
  detail = SystemErrorText("chdir", path);
  return false;
}

std::string AbsolutePath(const std::string& name, std::string& current) {
  if (!name.empty() && name[0] == '/') return name;
  if (current.empty()) {
    std::string detail;
    std::optional<std::string> read = CurrentDirectory(detail);
    if (!read) return name;
    current = std::move(*read);
  }
  std::string path;
  path.reserve(current.size() + 1 + name.size());
  path += current;
  if (current.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<std::uint64_t> FileTime(const std::string& path) {
  // One status call; the file is never opened, so a FIFO, a socket or a device is not disturbed
  // (a waiting writer of a FIFO is not let through) and is there with the time it has.
  Place place(path);
  struct stat info {};
  if (!place.reached() || ::fstatat(place.directory(), place.name(), &info, 0) != 0) {
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) return std::nullopt;
  if (S_ISREG(info.st_mode) && !Permits(info, place, R_OK, S_IRUSR)) return std::nullopt;
  return TimeOf(info);
}

FileStatus ReadWholeFile(const std::string& path, std::string& content, std::string& detail) {
  // Blocking: a FIFO is waited for and read until its writer closes it, not cut short at the
  // first moment it happens to be empty.
  Place place(path);
  int fd = place.reached() ? OpenWaiting(place, O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) return Failed("open", path, FileStatus::kOpenFailure, detail);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return Failed("open", path, FileStatus::kOpenFailure, detail);
  }
  return ReadToEnd(fd, info, path, content, detail);
}

FileStatus ReadRegularFile(const std::string& path, std::size_t bound, std::string& content,
                           std::string& detail) {
  // Asked before anything is opened: opening a device may act (a terminal, a tape), and a FIFO
  // would wait for its writer.
  Place place(path);
  struct stat info {};
  if (!place.reached() || ::fstatat(place.directory(), place.name(), &info, 0) != 0)
    return Failed("stat", path, FileStatus::kOpenFailure, detail);
  if (IsNullDevice(info)) {
    content.clear();
    return FileStatus::kOk;
  }
  if (!IsRegularWithin(info, bound)) return FileStatus::kNotRegular;
  // Without waiting all the same, and asked again: a FIFO may have taken its name since.
  int fd = ::openat(place.directory(), place.name(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failed("open", path, FileStatus::kOpenFailure, detail);
  if (::fstat(fd, &info) != 0 || !IsRegularWithin(info, bound)) {
    ::close(fd);
    return FileStatus::kNotRegular;
  }
  return ReadToEnd(fd, info, path, content, detail);
}

std::uint32_t ProcessNumber() {
  return static_cast<std::uint32_t>(::getpid());
}

std::uint32_t CreationMask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<std::uint32_t>(mask);
}

FileStatus WriteWholeFile(const std::string& path, std::string_view content,
                          std::uint32_t processNumber, std::string& detail,
                          std::optional<std::uint32_t> creationMask, std::size_t here) {
  std::optional<Place> place(std::in_place, path, here);
  if (!place->reached()) return Failed("open", path, FileStatus::kOpenFailure, detail);
  // Even a new file is written beside its name and renamed, so that no one sees it half written.
  struct stat info {};
  if (::fstatat(place->directory(), place->name(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return Failed("open", path, FileStatus::kOpenFailure, detail);
    return ReplaceWhole(*place, path, content, std::nullopt, processNumber, creationMask, detail);
  }
  std::string target;
  if (S_ISLNK(info.st_mode)) {
    // A symbolic link keeps pointing where it did: the file it names is the one replaced.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr || ::stat(real, &info) != 0) {
      // A link to nowhere is replaced by the file.
      std::free(real);
      return ReplaceWhole(*place, path, content, std::nullopt, processNumber, creationMask, detail);
    }
    target = real;
    std::free(real);
    place.emplace(target);
  }
  // A device or a FIFO is written as it stands: there is no file to replace. A directory fails
  // to open there, as it always did.
  if (!S_ISREG(info.st_mode)) return WriteInPlace(*place, path, content, detail);
  // A file we may not write stays the open failure it always was, although the directory
  // would let a rename replace it.
  if (!Permits(info, *place, W_OK, S_IWUSR)) {
    return Failed("open", path, FileStatus::kOpenFailure, detail);
  }
  return ReplaceWhole(*place, path, content, info.st_mode & 07777, processNumber, creationMask,
                      detail);
}

bool DeleteFile(const std::string& path) {
  Place place(path);
  return place.reached() && ::unlinkat(place.directory(), place.name(), 0) == 0;
}

}  // namespace vexor::platform
