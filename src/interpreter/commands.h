#pragma once

#include <string>
#include <vector>

#include "run/run.h"

namespace vexor {

/// How the run of a command line came out, as far as it is known when the call returns.
enum class Launch {
  kNone,       ///< nothing launched: -n, a cd line, or a line refused (reported)
  kSucceeded,  ///< launched, waited for, exit code 0
  kFailed,     ///< launched, waited for, failed
  kQueued,     ///< queued in a parallel block: it starts at a later wait, unless one fails
};

/// Runs the command line gathered in run.CommandText: echoes it with -v/-n, changes the program's
/// own directory for a "cd " line (the queued commands started first), otherwise launches
/// "ShellPrefix + ' ' + text" and counts it, waiting for it or, in a parallel block, queueing
/// it: the block reads on while it can, and its queued commands start at its next wait (the
/// block's end, a line that needs a queued or running command's output, a full queue) and as
/// slots free, the one whose output's logged duration is the longest first, one without a
/// duration before any with one, in script order among equals; a failure drops the queue.
/// `guarded` is what the line's dependency line guards (null: none), handed to the command's
/// end. `looked`: the caller has just collected the commands that ended, which stands for the
/// look before the line. Every launched command ends in one place, whichever way it ran: a non-zero
/// exit code prints "Process Error :" and counts as an error unless -i is given; a guarded output
/// of a failed command is dated back and, with the log on, the command is recorded.
Launch RunCommand(Run& run, const GuardedCommand* guarded = nullptr, bool looked = false);

/// Runs the guarded line (run.CommandText, expanded) of the dependency line whose output is
/// `output` and whose depfile is `depfile` (as the directive named it; empty: none), as
/// RunCommand does. Under -n it only shows the line.
Launch RunGuardedCommand(Run& run, const std::string& output, const std::string& depfile);

/// Hands over every command that has ended, without waiting: writes its output, counts a
/// failure.
void CollectEndedCommands(Run& run);

/// Waits until no running or queued command guards any of `names` (starting queued ones as slots
/// free), each resolved against the current directory as those outputs were when read.
void AwaitFiles(Run& run, const std::vector<std::string>& names);

/// AwaitFiles for the words of `line`, read from its start with its delimiters.
void AwaitWordsOf(Run& run, TextBuffer& line);

/// Starts every queued command, waiting for slots to free as it must.
void StartQueuedCommands(Run& run);

/// Starts every queued command and waits for every running one.
void AwaitAllCommands(Run& run);

/// The OutputKey of `name`, resolved against the current directory.
std::string OutputKeyOf(Run& run, const std::string& name);

}  // namespace vexor
