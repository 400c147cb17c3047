#pragma once

#include <cstdint>
#include <string>

#include "run/run.h"

namespace vexor {

/// Handles a dependency line with the cursor on its "@": gathers it (FetchCommandLine) and
/// answers true (build) or false (up to date). The cursor ends at the start of the line after
/// it. Errors are counted; the caller tests ErrorCount before the answer.
bool CheckDependencies(Run& run, TextBuffer& ScriptText);

/// Whether `path` is a file that can be opened for reading (a directory is not), as the run's
/// file-status cache answers.
bool FileExists(Run& run, const std::string& path);

/// The last-write time of an existing file. A file that cannot be opened after all is the
/// fatal "File open failure".
std::uint64_t FileTime(Run& run, const std::string& path);

}  // namespace vexor
