#include "platform/posix/pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vexor::platform {

bool OpenPipe(int (&ends)[2]) {
#ifdef VEXOR_HAVE_PIPE2
  return ::pipe2(ends, O_CLOEXEC) == 0;
#else
  // vexor starts no thread, so no child can start between the pipe and the flags.
  int made[2];
  if (::pipe(made) != 0) return false;
  for (int end : made) {
    if (::fcntl(end, F_SETFD, FD_CLOEXEC) != 0) {
      int error = errno;
      ::close(made[0]);
      ::close(made[1]);
      errno = error;
      return false;
    }
  }
  ends[0] = made[0];
  ends[1] = made[1];
  return true;
#endif
}

}  // namespace vexor::platform
