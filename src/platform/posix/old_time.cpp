// The fixed old last-write time of outputs whose command failed, on POSIX.

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/platform.h"

namespace vexor::platform {

bool MarkFileOld(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace vexor::platform
