#pragma once

// What every part of the interpreter reads the script with: the kinds of line, the directive
// keywords and what a pass over lines that are not run must know of them, the checks after a
// keyword, and the gathering of a logical line. The cursor is always run.ScriptText()'s.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "run/run.h"

namespace vexor {

/// Directive keyword codes, one per row of kDirectives; kNone is no directive.
enum class Keyword : std::uint32_t {
  kNone,
  kCreateFile,
  kDeleteFiles,
  kElse,
  kElseIf,
  kEndFor,
  kEndIf,
  kError,
  kForEach,
  kIf,
  kMacro,
  kMessage,
  kWorkingDir,
  kParallel,
  kEndParallel,
  kCommandLog,
  kDepfile,
};

/// How a directive bounds a loop body.
enum class LoopMark { kNone, kOpens, kCloses };

/// Runs a directive, the cursor on the character that ended its keyword word; `code` tells
/// apart the rows that share a handler.
using DirectiveHandler = void (*)(Run& run, Keyword code);

/// The handlers of kDirectives' rows, defined with the dispatcher (target_interpreter.cpp):
/// each hands its directive to its family's file.
namespace handlers {
void CreateFile(Run& run, Keyword code);
void DeleteFiles(Run& run, Keyword code);
void EndOfBranch(Run& run, Keyword code);
void EndFor(Run& run, Keyword code);
void ForEach(Run& run, Keyword code);
void If(Run& run, Keyword code);
void Macro(Run& run, Keyword code);
void Message(Run& run, Keyword code);
void WorkingDir(Run& run, Keyword code);
void Parallel(Run& run, Keyword code);
void LogCommands(Run& run, Keyword code);
void Depfile(Run& run, Keyword code);
}  // namespace handlers

/// One directive: its keyword as the script spells it, its code, its handler, and what a pass
/// over lines that are not run must know of it.
struct Directive {
  std::string_view keyword;
  Keyword code;
  DirectiveHandler run;
  /// The mark that ends the directive's text when a ":" follows the keyword: the text runs over
  /// line breaks up to it. Empty when the directive ends with its line.
  std::string_view textEnd = {};
  /// kOpens for foreach; kCloses for endfor, whose line also ends the body that runs.
  LoopMark loop = LoopMark::kNone;
};

/// Every directive, one row each: the one list the keyword look-up, the dispatcher and the
/// passes over lines not run all read.
inline constexpr Directive kDirectives[] = {
    {"createfile", Keyword::kCreateFile, handlers::CreateFile},
    {"deletefiles", Keyword::kDeleteFiles, handlers::DeleteFiles},
    {"else", Keyword::kElse, handlers::EndOfBranch},
    {"elseif", Keyword::kElseIf, handlers::EndOfBranch},
    {"endfor", Keyword::kEndFor, handlers::EndFor, {}, LoopMark::kCloses},
    {"endif", Keyword::kEndIf, handlers::EndOfBranch},
    {"error", Keyword::kError, handlers::Message, ">>"},
    {"foreach", Keyword::kForEach, handlers::ForEach, {}, LoopMark::kOpens},
    {"if", Keyword::kIf, handlers::If},
    {"macro", Keyword::kMacro, handlers::Macro, ">"},
    {"message", Keyword::kMessage, handlers::Message, ">>"},
    {"workingdir", Keyword::kWorkingDir, handlers::WorkingDir},
    {"parallel", Keyword::kParallel, handlers::Parallel},
    {"endparallel", Keyword::kEndParallel, handlers::Parallel},
    {"commandlog", Keyword::kCommandLog, handlers::LogCommands},
    {"depfile", Keyword::kDepfile, handlers::Depfile},
};

/// What a line is, by its first non-blank character.
enum class LineKind { kEnd, kComment, kSection, kCall, kDependency, kDirective, kCommand };

/// Skips Blanks, line breaks included, and tells what the line at the cursor is: kEnd at the end
/// of the script. The cursor stays on the line's first character.
LineKind ClassifyLine(Run& run);

/// With the cursor on the "<" of a directive line: moves past the opening, reads the keyword word
/// and returns the directive's row, the cursor on the character that ended the word; null when
/// the word is no keyword.
const Directive* ReadDirective(Run& run);

/// The code of the keyword equal to the leading run of ASCII letters and digits of `word`,
/// letters without case; kNone when none is.
Keyword KeywordCode(std::string_view word);

/// Tests for the ":" that must follow a keyword directly, the cursor left on it; reports
/// `message` and answers false when it is not there.
bool ExpectColon(Run& run, std::string_view message);

/// Skips Blanks and tests for the ">" that closes a directive, the cursor left on it; reports
/// `message` and answers false when it is not there.
bool ExpectClose(Run& run, std::string_view message);

/// Reads the word at the cursor (ScriptDelimiters, quotes grouping) into `name` and expands its
/// macros there.
void ReadExpandedWord(Run& run, CountedString& name);

/// Reads the rest of a "<< keyword: FILE >>" directive, the cursor on the ":": FILE, expanded,
/// the cursor left at the start of the next line. Reports `syntax` and answers nullopt when the
/// ":", the name or the ">" is missing (a macro error is reported by the expansion).
std::optional<std::string> ReadDirectiveFileName(Run& run, std::string_view syntax);

/// Gathers the logical line at the cursor into `line`, continuation lines joined, without
/// expanding it; the cursor ends at the end of the line's last physical line.
void GatherLine(Run& run, TextBuffer& line);

/// Gathers the logical line at the cursor into `line` and expands its macros; the cursor ends
/// at the start of the line after it.
void FetchLine(Run& run, TextBuffer& line);

/// FetchLine into run.CommandText.
void FetchCommandLine(Run& run);

/// Passes over the logical line at the cursor, continuation lines included, without expanding
/// it (it is gathered into run.CommandText); the cursor ends at the start of the line after it.
void SkipCommandLine(Run& run);

}  // namespace vexor
