#pragma once

#include <string_view>

#include "run/run.h"

namespace vexor {

/// Runs the command line gathered in run.CommandText: echoes it with -v/-n, changes the program's
/// own directory for a "cd " line, otherwise launches "ShellPrefix + ' ' + text" and counts it. A
/// non-zero exit code prints "Process Error :" and counts as an error unless -i is given.
void ExecuteCommand(Run& run);

/// "Process Error :" + `line`; counts a process error, and an error unless -i is given.
void ReportProcessError(Run& run, std::string_view line);

}  // namespace vexor
