#pragma once

#include <string>

#include "run/run.h"

namespace vexor {

/// Handles "<< commandlog: FILE >>" with the cursor on the ":": turns the command log on at FILE
/// (macro-expanded, taken against the current directory) for the rest of the run. A file that
/// holds something else than a log is left alone, with a notice, and the log stays as it was.
/// Cursor ends at the start of the next line, except after a syntax error.
void CommandLogDirective(Run& run);

/// The log's answer for an output that is up to date by dates, from its record (null: the log
/// does not know the output, which dates alone decide): true (build) when the last command
/// failed, or was not the guarded line (run.CommandText, expanded here on a copy without
/// reports; an expansion error counts as a change); `reason` then says why.
bool LogSaysBuild(Run& run, const CommandRecord* record, std::string& reason);

/// Runs the guarded line (run.CommandText, expanded) of the dependency line whose output is
/// `output`; its end is GuardedCommandEnded, at once or, in a parallel block, when the command is
/// collected. Under -n it only shows the line.
void RunGuardedCommand(Run& run, const std::string& output);

/// The end of a guarded command. When it failed or was interrupted and has written its output,
/// the output is dated back (Host::MarkFileOld) with a notice, so that the next run builds it
/// again; with the log on, the command is recorded as succeeded or failed, and after a success
/// what its depfile lists is recorded too.
void GuardedCommandEnded(Run& run, const GuardedCommand& guarded, bool failed, bool interrupted);

}  // namespace vexor
