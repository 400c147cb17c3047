// Starting a child with posix_spawn, on every POSIX system. There are no process descriptors
// here: the end of a child is seen through SIGCHLD (child_ends.h).

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <vector>

#include "platform/posix/start_child.h"

namespace vexor::platform {

namespace {

/// The attributes and file actions of one start, released at the end of the start.
class SpawnSettings {
 public:
  SpawnSettings() {
    ::posix_spawnattr_init(&attributes_);
    ::posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSettings() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributes_);
    for (int copy : copies_)
      ::close(copy);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  /// Sets what `plan` asks; false when a setting cannot be made.
  bool Prepare(const ChildPlan& plan) {
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (plan.ownGroup) {
      flags |= POSIX_SPAWN_SETPGROUP;
      if (::posix_spawnattr_setpgroup(&attributes_, 0) != 0) return false;
    }
    if (::posix_spawnattr_setsigdefault(&attributes_, plan.defaults) != 0 ||
        ::posix_spawnattr_setsigmask(&attributes_, plan.mask) != 0 ||
        ::posix_spawnattr_setflags(&attributes_, flags) != 0)
      return false;
    for (const Placement& place : plan.placements) {
      int from = place.from;
      if (from == place.to) {
        // A descriptor put on itself keeps its close-on-exec flag in a dup2 (only the newest
        // POSIX says otherwise for the file action); one put there from a copy loses it.
        from = ::fcntl(place.from, F_DUPFD_CLOEXEC, 0);
        if (from < 0) return false;
        copies_.push_back(from);
      }
      if (::posix_spawn_file_actions_adddup2(&actions_, from, place.to) != 0) return false;
    }
    return true;
  }

  const posix_spawnattr_t* attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
  std::vector<int> copies_;  // descriptors copied for the child, closed after the start
};

}  // namespace

pid_t StartChild(const ChildPlan& plan, int* pidfd) {
  if (pidfd != nullptr) *pidfd = -1;
  SpawnSettings settings;
  if (!settings.Prepare(plan)) return -1;
  const std::vector<std::string>& programs = *plan.programs;
  for (const std::string& program : programs) {
    // A file the search passes over is passed over here already: where posix_spawn reports a
    // failed exec only as the child's exit code 127, trying it would end the search.
    if (programs.size() > 1 && ::access(program.c_str(), F_OK) != 0 && SearchGoesOn(errno))
      continue;
    pid_t child = -1;
    int error = ::posix_spawn(&child, program.c_str(), settings.actions(), settings.attributes(),
                              plan.argv, plan.environment);
    if (error == 0) return child;
    if (!SearchGoesOn(error)) break;
  }
  pid_t child = -1;
  if (plan.shellArgv != nullptr &&
      ::posix_spawn(&child, plan.shellArgv[0], settings.actions(), settings.attributes(),
                    plan.shellArgv, plan.environment) == 0)
    return child;
  return -1;
}

bool StartsGiveProcessDescriptors() {
  return false;
}

}  // namespace vexor::platform
