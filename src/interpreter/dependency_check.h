#pragma once

#include <cstdint>
#include <string>

#include "run/run.h"

namespace vexor {

/// Handles a dependency line with the cursor on its "@": gathers it (FetchCommandLine) and
/// answers true (build) or false (up to date). The cursor ends at the start of the line after
/// it. Errors are counted; the caller tests ErrorCount before the answer.
bool CheckDependencies(Run& run, TextBuffer& ScriptText);

/// Whether `path` is a file that can be opened for reading.
bool FileExists(Run& run, const std::string& path);

/// Stores the last-write time of an existing file in `time`; returns true. A file that cannot
/// be opened after all is the fatal "File open failure".
bool FileTime(Run& run, const std::string& path, std::uint64_t& time);

}  // namespace vexor
