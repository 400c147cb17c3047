// The fixed old last-write time of outputs whose command failed, on POSIX.

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/platform.h"

namespace vexor::platform {

namespace {

constexpr long kFraction = 271828100;  // nanoseconds after the second

/// A time as FileTime gives it: nanoseconds from 1970, moved up by 2^63.
constexpr std::uint64_t FileTimeOf(std::uint64_t seconds, std::uint64_t nanoseconds) {
  return seconds * 1000000000 + nanoseconds + (std::uint64_t{1} << 63);
}

}  // namespace

bool MarkFileOld(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1, kFraction}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool IsMarkedOld(std::uint64_t time) {
  return time >= FileTimeOf(1, 0) && time <= FileTimeOf(1, kFraction);
}

}  // namespace vexor::platform
