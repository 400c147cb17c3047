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

}  // namespace vexor
