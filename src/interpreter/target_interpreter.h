#pragma once

#include <cstdint>
#include <string_view>

#include "run/run.h"

namespace vexor {

/// Directive keyword codes.
enum class Keyword : std::uint32_t {
  kNone = 0,
  kCreateFile = 1,
  kDeleteFiles = 2,
  kElse = 3,
  kElseIf = 4,
  kEndFor = 5,
  kEndIf = 6,
  kError = 7,
  kForEach = 8,
  kIf = 9,
  kMacro = 10,
  kMessage = 11,
  kWorkingDir = 12,
};

/// The code of the keyword equal to the leading run of ASCII letters and digits of `word`,
/// letters without case; kNone when none is.
Keyword KeywordCode(std::string_view word);

/// Runs the lines of a body from the cursor until the body ends: the end of the script, a line
/// that begins with "[", an endfor directive (cursor after its line) or the first counted
/// error. Does nothing when ErrorCount is not 0.
void RunLines(Run& run, TextBuffer& ScriptText);

/// Gathers the logical line at the cursor, continuation lines joined, into run.CommandText and
/// expands its macros; the cursor ends at the start of the line after it.
void FetchCommandLine(Run& run, TextBuffer& ScriptText);

/// Passes over the logical line at the cursor, continuation lines included, without expanding
/// it; the cursor ends at the start of the line after it.
void SkipCommandLine(Run& run, TextBuffer& ScriptText);

}  // namespace vexor
