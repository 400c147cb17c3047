// Starting a child on Linux: a clone that shares vexor's memory and hands back a process
// descriptor.

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "platform/posix/start_child.h"

namespace vexor::platform {

namespace {

struct CloneChild {
  const ChildPlan* plan;
  int error = 0;  // the child's errno when no program could run
};

/// The child of a start, up to its program. It runs in the parent's memory, on a stack of its
/// own, while the parent waits (as vfork): it allocates nothing and makes only system calls.
/// It starts with every signal blocked; the parent's handlers must not run here, so the signals
/// of `defaults` go back to their default before the start mask is set (exec resets the other
/// handlers, and ignored signals stay ignored as exec leaves them).
int RunChild(void* data) {
  CloneChild& child = *static_cast<CloneChild*>(data);
  const ChildPlan& plan = *child.plan;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(plan.defaults, signal) == 1) ::sigaction(signal, &byDefault, nullptr);
  }
  if (plan.ownGroup && ::setpgid(0, 0) != 0) {
    child.error = errno;
    ::_exit(kCannotStart);
  }
  for (const Placement& place : plan.placements) {
    int done =
        place.from == place.to ? ::fcntl(place.from, F_SETFD, 0) : ::dup2(place.from, place.to);
    if (done < 0) {
      child.error = errno;
      ::_exit(kCannotStart);
    }
  }
  ::sigprocmask(SIG_SETMASK, plan.mask, nullptr);
  int error = ENOENT;
  for (const std::string& program : *plan.programs) {
    ::execve(program.c_str(), plan.argv, plan.environment);
    error = errno;
    if (!SearchGoesOn(error)) break;
  }
  if (plan.shellArgv != nullptr) {
    ::execve(plan.shellArgv[0], plan.shellArgv, plan.environment);
    error = errno;
  }
  child.error = error;
  ::_exit(kCannotStart);
}

}  // namespace

pid_t StartChild(const ChildPlan& plan, int* pidfd) {
  // The child shares vexor's memory and runs on this stack until its program runs, while the
  // parent waits (CLONE_VFORK): no page of vexor's is copied, and no stack mapped and unmapped.
  // It comes from the heap rather than this frame so that what the child leaves there (an
  // address sanitizer's marks, for one) never lies under the parent's later frames.
  constexpr std::size_t kStack = 32 * 1024;
  std::unique_ptr<char[]> stack(new char[kStack]);
  void* top = stack.get() + kStack;
  const int flags = CLONE_VM | CLONE_VFORK | SIGCHLD;
  CloneChild child{&plan};
  pid_t pid = -1;
  if (pidfd != nullptr) pid = ::clone(RunChild, top, flags | CLONE_PIDFD, &child, pidfd);
  // Kernels before 5.2 know no CLONE_PIDFD.
  if (pidfd == nullptr || (pid < 0 && errno == EINVAL)) pid = ::clone(RunChild, top, flags, &child);
  if (pid < 0 || child.error == 0) return pid;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (pidfd != nullptr && *pidfd >= 0) ::close(*pidfd);
  if (pidfd != nullptr) *pidfd = -1;
  return -1;
}

bool StartsGiveProcessDescriptors() {
  return true;
}

}  // namespace vexor::platform
