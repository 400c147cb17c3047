#pragma once

#include <string>

#include "run/run.h"

namespace vexor {

/// Answers for the dependency line gathered in run.DependencyText (the output, then its inputs)
/// true (build) or false (up to date); run.CommandText holds the line it guards, gathered and
/// not yet expanded. After the line's own inputs, the prerequisites of `depfile` (as a depfile
/// directive named it; empty: none), then the command log's record of the output, may still answer
/// build. Errors are counted and name the cursor's line; the caller tests ErrorCount before the
/// answer.
bool CheckDependencies(Run& run, const std::string& depfile);

/// The output the dependency line in run.DependencyText names: its first word; empty when none.
std::string DependencyOutput(Run& run);

/// Whether `path` is a file that can be opened for reading (a directory is not), as the run's
/// file-status cache answers.
bool FileExists(Run& run, const std::string& path);

}  // namespace vexor
