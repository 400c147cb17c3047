#pragma once

// What the two ways of running commands on POSIX share: how a command line becomes a process
// with the run's signal settings, and the list of running children that interruptions reach.

#include <spawn.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace vexor::platform {

/// The exit code of a command that could not start.
inline constexpr std::uint32_t kCannotStart = 127;

/// Starts `commandLine` with the mask and signal defaults every command gets, in a process
/// group of its own where interruptions are passed on, with `actions` (may be null) applied in
/// the child, and `environment` (null: vexor's own). Returns its pid, or -1 when it cannot start or
/// an interruption is noted. From its start until Untrack, every interruption noted is passed on to
/// it.
pid_t SpawnCommand(const std::string& commandLine, const posix_spawn_file_actions_t* actions,
                   char* const* environment = nullptr);

/// Stops passing interruptions to `child`, which has been reaped.
void Untrack(pid_t child);

/// With `on`, SIGCHLD wakes the process set's wait; without, it is at its default, so that a
/// single command's end costs no signal. The set turns it on when it starts a command, a single
/// command's launch off: the two never have commands running at the same time.
void CatchChildEnd(bool on);

/// The exit code of a wait status: the code, or 128 + the signal that ended the process.
std::uint32_t ExitCodeOf(int status);

}  // namespace vexor::platform
