#pragma once

// What the two ways of running commands on POSIX share: how a command line becomes a process
// with the run's signal settings, and the list of running children that interruptions reach.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vexor::platform {

/// The exit code of a command that could not start.
inline constexpr std::uint32_t kCannotStart = 127;

/// A descriptor a command gets: `from` put on `to` in the child; `from` == `to` hands `from` on
/// as it is, without close-on-exec.
struct Placement {
  int from = -1;
  int to = -1;
};

/// The words of a simple command, started without the shell: for the shell form
/// {"/bin/sh", "-c", TEXT} of a TEXT that holds no shell syntax (no quote, expansion,
/// redirection, list, pipe, pattern, comment, control byte; no assignment or shell built-in or
/// reserved word first), TEXT split at blanks; otherwise, and without PATH, empty.
std::vector<std::string> DirectWords(const std::vector<std::string>& shellForm);

/// Starts `commandLine` with the mask and signal defaults every command gets, in a process
/// group of its own where interruptions are passed on, with `placements` made in the child in
/// order, and `environment` (null: vexor's own). Returns its pid, or -1 when it cannot start or
/// an interruption is noted; with `pidfd`, also a process descriptor for it there (close-on-exec;
/// -1 where the kernel or the build has none). From its start until Untrack, every interruption
/// noted is passed on to it.
pid_t SpawnCommand(const std::string& commandLine, std::span<const Placement> placements = {},
                   char* const* environment = nullptr, int* pidfd = nullptr);

/// Stops passing interruptions to `child`, which has been reaped.
void Untrack(pid_t child);

/// The exit code of a wait status: the code, or 128 + the signal that ended the process.
std::uint32_t ExitCodeOf(int status);

}  // namespace vexor::platform
