#pragma once

// How a child process starts on POSIX, in one of two ways chosen when the build is configured:
// start_child_clone.cpp (Linux: clone sharing vexor's memory, with a process descriptor) or
// start_child_spawn.cpp (posix_spawn, which every POSIX system has).

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <span>
#include <string>
#include <vector>

#include "platform/posix/spawn.h"

namespace vexor::platform {

/// What the child of a start needs, made ready by the parent.
struct ChildPlan {
  char* const* argv;
  char* const* environment;
  std::span<const Placement> placements;
  const std::vector<std::string>* programs;  // the files to run, tried in order
  char* const* shellArgv;    // when none of them runs, the shell's (its program first); or null
  const sigset_t* defaults;  // signals put back to their default action
  const sigset_t* mask;      // the signal mask the program starts with
  bool ownGroup;             // in a process group of its own
};

/// Starts the child `plan` describes, called with every signal blocked, and returns its pid
/// once it runs its program; -1, with nothing left to reap, when it cannot. With `pidfd`, a
/// process descriptor for it goes there (close-on-exec), or -1 where there is none.
pid_t StartChild(const ChildPlan& plan, int* pidfd);

/// Whether StartChild hands out process descriptors at all (a kernel may still have none).
bool StartsGiveProcessDescriptors();

/// Whether a search for the program goes on to the next file after one failed with `error`, as
/// a PATH search does: past a file that is not there, and past one that may not run (reported
/// if nothing else runs).
inline bool SearchGoesOn(int error) {
  return error == ENOENT || error == ENOTDIR || error == ESTALE || error == ENODEV ||
         error == ETIMEDOUT || error == EACCES;
}

}  // namespace vexor::platform
