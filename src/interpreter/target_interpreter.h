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

/// Runs a directive, the cursor on the character that ended its keyword word; `code` tells
/// apart the rows that share a handler.
using DirectiveHandler = void (*)(Run& run, TextBuffer& ScriptText, Keyword code);

/// How a directive bounds a loop body.
enum class LoopMark { kNone, kOpens, kCloses };

/// One directive: its keyword, its code, what runs it, and what a pass over lines that are not
/// run must know of it.
struct Directive {
  std::string_view keyword;
  Keyword code;
  DirectiveHandler handler;
  /// The mark that ends the directive's text when a ":" follows the keyword: the text runs over
  /// line breaks up to it. Empty when the directive ends with its line.
  std::string_view textEnd = {};
  /// kOpens for foreach; kCloses for endfor, whose line also ends the body that runs.
  LoopMark loop = LoopMark::kNone;
};

/// What a line is, by its first non-blank character.
enum class LineKind { kEnd, kComment, kSection, kCall, kDependency, kDirective, kCommand };

/// Skips Blanks, line breaks included, and tells what the line at the cursor is: kEnd at the end
/// of the script. The cursor stays on the line's first character.
LineKind ClassifyLine(TextBuffer& ScriptText);

/// With the cursor on the "<" of a directive line: moves past the opening, reads the keyword word
/// into WorkText and returns the directive's row, the cursor on the character that ended the
/// word; null when the word is no keyword.
const Directive* ReadDirective(Run& run, TextBuffer& ScriptText);

/// The code of the keyword equal to the leading run of ASCII letters and digits of `word`,
/// letters without case; kNone when none is.
Keyword KeywordCode(std::string_view word);

/// Tests for the ":" that must follow a keyword directly, the cursor left on it; reports
/// `message` and answers false when it is not there.
bool ExpectColon(Run& run, TextBuffer& ScriptText, std::string_view message);

/// Skips Blanks and tests for the ">" that closes a directive, the cursor left on it; reports
/// `message` and answers false when it is not there.
bool ExpectClose(Run& run, TextBuffer& ScriptText, std::string_view message);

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
