#pragma once

#include <string>

#include "run/run.h"

namespace vexor {

/// Answers for the dependency line gathered in run.DependencyText (the output, then its inputs)
/// true (build) or false (up to date); run.CommandText holds the line it guards, gathered and
/// not yet expanded. Errors are counted and name the cursor's line; the caller tests ErrorCount
/// before the answer.
bool CheckDependencies(Run& run);

/// Whether `path` is a file that can be opened for reading (a directory is not), as the run's
/// file-status cache answers.
bool FileExists(Run& run, const std::string& path);

}  // namespace vexor
