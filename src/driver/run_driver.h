#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.h"

namespace vexor {

/// "1.0.006"
inline constexpr std::string_view kVersionText = "1.0.006";

/// One whole run, the one start-up of the program, the fuzz target and the tests: the shell and
/// the clock from the run's host, the arguments after the program name, the script, the
/// target, the generated files deleted, the closing summary. Returns the exit status,
/// ErrorCount. An interruption of the run deletes the
/// generated files that are not kept and raises Interrupted, without the summary.
std::uint32_t RunProgram(Run& run, const std::vector<std::string>& arguments);

/// Prints the usage screen.
void ShowUsage(Run& run);

/// Classifies the arguments in order; stops early when an option says so.
void ParseArguments(Run& run, const std::vector<std::string>& arguments);

/// The job count that follows -p (`text`: "", "N" or ":N"; "" gives one per logical processor)
/// or that VEXOR_JOBS holds ("N"): 0 when it is not a positive decimal number.
std::size_t ParseJobCount(Run& run, std::string_view text);

/// Applies an option argument; false stops the argument walk.
bool ParseOption(Run& run, std::string_view argument);

/// One word of `text`: leading delimiters skipped, a quoted word up to its matching quote,
/// otherwise up to the next delimiter. `rest` is what follows the character that ended it.
std::string ReadToken(std::string_view text, char delimiter, std::string_view& rest);

/// Loads the script named by ScriptName through the run's host: the whole file, cursor at its
/// start, words read with the script's delimiters. A file that cannot be opened or read is
/// fatal.
void LoadScript(Run& run);

/// Puts the script's cursor at the start of the line after the first "[" + TargetName + "]";
/// when the label is not there, reports "Target not found" (an error) and leaves the cursor.
void FindTarget(Run& run);

/// Applies the [MACROS] section, then runs the target body from the cursor. A fatal error names
/// the script line it arose on in its detail.
void RunScript(Run& run);

/// The closing summary: elapsed seconds, processes launched, process errors.
void PrintSummary(Run& run, std::uint64_t elapsedMilliseconds);

}  // namespace vexor
