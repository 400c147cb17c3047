// Temporary files on POSIX, in the directory TMPDIR names as every POSIX tool takes it.

#include "platform/posix/temporary_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/captured_text.h"
#include "platform/platform.h"
#include "platform/posix/system_error.h"

namespace vexor::platform {

std::string TemporaryDirectory() {
  std::string directory;
  if (!GetEnvironmentText("TMPDIR", directory) || directory.empty()) directory = "/tmp";
  return directory;
}

std::FILE* OpenSpillFile(std::string& detail) {
  std::string name = TemporaryDirectory() + "/vexor-output-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    detail = SystemErrorText("mkstemp", name);
    return nullptr;
  }
  // Nameless at once, so that it goes when closed or when the process ends, however it ends.
  ::unlink(name.c_str());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  std::FILE* file = ::fdopen(fd, "w+b");
  if (file == nullptr) {
    detail = SystemErrorText("fdopen", name);
    ::close(fd);
  }
  return file;
}

}  // namespace vexor::platform
