// The pipe a signal handler writes to is process-wide by nature (the handler has nowhere else
// to find it), so it lives in this file's statics, made once and kept for the process's life.

#include "platform/posix/child_ends.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/pipe.h"

namespace vexor::platform {

namespace {

int gEnds[2] = {-1, -1};  // the pipe's read and write ends

void OnChildEnd(int) {
  int savedErrno = errno;
  char note = 0;
  // A full pipe holds notes enough; the write never waits.
  [[maybe_unused]] ssize_t written = ::write(gEnds[1], &note, 1);
  errno = savedErrno;
}

}  // namespace

int WatchChildEnds() {
  if (gEnds[0] < 0) {
    int ends[2];
    if (!OpenPipe(ends)) return -1;
    for (int end : ends)
      ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    gEnds[0] = ends[0];
    gEnds[1] = ends[1];
  }
  struct sigaction current {};
  ::sigaction(SIGCHLD, nullptr, &current);
  if (current.sa_handler != OnChildEnd) {
    // Restarted, so that a command's end interrupts no call that would not expect it; a child
    // stopped is no end.
    struct sigaction action {};
    action.sa_handler = OnChildEnd;
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, nullptr);
    OnChildEnd(SIGCHLD);
  }
  return gEnds[0];
}

bool TakeChildEnds() {
  bool noted = false;
  char notes[64];
  ssize_t n;
  while ((n = ::read(gEnds[0], notes, sizeof notes)) > 0 || (n < 0 && errno == EINTR))
    noted = noted || n > 0;
  return noted;
}

}  // namespace vexor::platform
