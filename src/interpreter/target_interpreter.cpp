#include "interpreter/target_interpreter.h"

#include <string>

#include "interpreter/command_execution.h"
#include "interpreter/conditionals.h"
#include "interpreter/dependency_check.h"
#include "interpreter/generated_files.h"
#include "interpreter/loops.h"
#include "interpreter/messages.h"
#include "macros/macro_declarations.h"
#include "macros/macro_expansion.h"
#include "support/ascii.h"

namespace vexor {

namespace {

// The handlers make the checks the interpreter owns (the ":" or ">" after a keyword), then hand
// the directive to its own part.

void CreateFile(Run& run, TextBuffer& s, Keyword) {
  if (!ExpectColon(run, s, "Syntax: << createfile: section [,keep] >>\r\n")) return;
  s.Advance(1);
  GenerateFile(run, s);
}

void DeleteFiles(Run& run, TextBuffer& s, Keyword) {
  if (!ExpectClose(run, s, "Missing '>'\r\n")) return;
  s.NextLine();
  DeleteGeneratedFiles(run);
}

void EndFor(Run& run, TextBuffer& s, Keyword) {
  if (ExpectClose(run, s, "Expecting '>'\r\n")) s.NextLine();
}

void ForEach(Run& run, TextBuffer& s, Keyword) {
  if (s.PeekChar() == ':') s.Advance(1);
  ForEachDirective(run, s);
}

void If(Run& run, TextBuffer& s, Keyword) {
  IfDirective(run, s);
}

void Macro(Run& run, TextBuffer& s, Keyword) {
  if (ExpectColon(run, s, "Syntax: << macro: macro [+]= expression >>\r\n")) MacroDirective(run, s);
}

void Message(Run& run, TextBuffer& s, Keyword code) {
  MessageDirective(run, s, code == Keyword::kError);
}

void WorkingDir(Run& run, TextBuffer& s, Keyword) {
  StoreWorkingDirectory(run, s);
  if (run.ErrorCount == 0) s.NextLine();
}

/// Every directive, one row each.
constexpr Directive kDirectives[] = {
    {"createfile", Keyword::kCreateFile, CreateFile},
    {"deletefiles", Keyword::kDeleteFiles, DeleteFiles},
    {"else", Keyword::kElse, EndOfBranch},
    {"elseif", Keyword::kElseIf, EndOfBranch},
    {"endfor", Keyword::kEndFor, EndFor, {}, LoopMark::kCloses},
    {"endif", Keyword::kEndIf, EndOfBranch},
    {"error", Keyword::kError, Message, ">>"},
    {"foreach", Keyword::kForEach, ForEach, {}, LoopMark::kOpens},
    {"if", Keyword::kIf, If},
    {"macro", Keyword::kMacro, Macro, ">"},
    {"message", Keyword::kMessage, Message, ">>"},
    {"workingdir", Keyword::kWorkingDir, WorkingDir},
};

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// The row of the keyword equal to the leading run of ASCII letters and digits of `word`.
const Directive* FindDirective(std::string_view word) {
  std::size_t n = 0;
  while (n < word.size() && IsAsciiAlnum(word[n]))
    ++n;
  std::string_view keyword = word.substr(0, n);
  for (const Directive& d : kDirectives) {
    if (EqualsNoCase(keyword, d.keyword)) return &d;
  }
  return nullptr;
}

/// A directive line: runs its handler; true when the directive ends the body.
bool RunDirective(Run& run, TextBuffer& s) {
  const Directive* directive = ReadDirective(run, s);
  if (directive == nullptr) {
    run.ReportScriptError("Unknown command\r\n");
    return false;
  }
  directive->handler(run, s, directive->code);
  return directive->loop == LoopMark::kCloses;
}

/// A line that begins with "#": runs the named target's body, then goes on after the call.
void CallTarget(Run& run, TextBuffer& s) {
  s.Advance(1);
  s.ReadWordInto(&run.WorkText);
  std::string label = "[" + run.WorkText.str() + "]";
  run.TargetName.assign(label);
  std::uint32_t resume = s.Position();
  if (run.Labels.Find(s, run.TargetName.view()) == kNotFound) {
    run.ReportScriptError("Target not found :" + label + "\r\n");
    return;
  }
  if (run.CallDepth >= run.MaxCallDepth) {
    s.MoveTo(resume);
    run.ReportScriptError("Target calls nested too deeply :" + label + "\r\n");
    return;
  }
  s.NextLine();
  ++run.CallDepth;
  RunLines(run, s);
  --run.CallDepth;
  s.MoveTo(resume);
  s.NextLine();
}

/// Gathers the logical line at the cursor into CommandText, continuation lines joined.
void GatherLogicalLine(Run& run, TextBuffer& s) {
  TextBuffer& command = run.CommandText;
  command.Clear();
  for (;;) {
    std::uint32_t start = s.Position();
    s.LineEnd();
    s.AppendRangeTo(start, s.Position(), command);
    command.Trim();
    std::uint32_t length = command.Length();
    char last = length > 0 ? command.TextPtr()[length - 1] : 0;
    if (last != ',' && last != '\\') return;
    if (last == '\\') {
      command.MoveBack(1);
      command.DeleteChars(1);
      command.Trim();
    }
    // A continuation on the script's last line has no line to join: the gathering ends.
    if (s.AtEnd() || s.NextLine() == s.Length()) return;
    command.InsertChar(' ');
  }
}

}  // namespace

LineKind ClassifyLine(TextBuffer& ScriptText) {
  if (ScriptText.SkipChars(kBlanks) == kNotFound) return LineKind::kEnd;
  switch (ScriptText.PeekChar()) {
    case ';':
      return LineKind::kComment;
    case '[':
      return LineKind::kSection;
    case '#':
      return LineKind::kCall;
    case '@':
      return LineKind::kDependency;
    case '<':
      return LineKind::kDirective;
    default:
      return LineKind::kCommand;
  }
}

const Directive* ReadDirective(Run& run, TextBuffer& ScriptText) {
  // A second "<" of the opening is a delimiter: the word read skips it.
  ScriptText.Advance(1);
  ScriptText.ReadWordInto(&run.WorkText);
  return FindDirective(run.WorkText.view());
}

Keyword KeywordCode(std::string_view word) {
  const Directive* directive = FindDirective(word);
  return directive != nullptr ? directive->code : Keyword::kNone;
}

bool ExpectColon(Run& run, TextBuffer& ScriptText, std::string_view message) {
  if (ScriptText.PeekChar() == ':') return true;
  run.ReportScriptError(message);
  return false;
}

bool ExpectClose(Run& run, TextBuffer& ScriptText, std::string_view message) {
  ScriptText.SkipChars(kBlanks);
  if (ScriptText.PeekChar() == '>') return true;
  run.ReportScriptError(message);
  return false;
}

void FetchCommandLine(Run& run, TextBuffer& ScriptText) {
  GatherLogicalLine(run, ScriptText);
  ExpandMacros(run, run.CommandText);
  ScriptText.NextLine();
}

void SkipCommandLine(Run& run, TextBuffer& ScriptText) {
  GatherLogicalLine(run, ScriptText);
  ScriptText.NextLine();
}

void RunLines(Run& run, TextBuffer& ScriptText) {
  TextBuffer& s = ScriptText;
  while (run.ErrorCount == 0) {
    switch (ClassifyLine(s)) {
      case LineKind::kEnd:
      case LineKind::kSection:
        return;
      case LineKind::kComment:
        s.NextLine();
        break;
      case LineKind::kCall:
        CallTarget(run, s);
        break;
      case LineKind::kDependency: {
        bool build = CheckDependencies(run, s);
        if (run.ErrorCount != 0) return;
        if (build) {
          FetchCommandLine(run, s);
          ExecuteCommand(run, run.CommandText);
        } else {
          SkipCommandLine(run, s);
        }
        break;
      }
      case LineKind::kDirective:
        if (RunDirective(run, s)) return;
        break;
      case LineKind::kCommand:
        FetchCommandLine(run, s);
        ExecuteCommand(run, run.CommandText);
        break;
    }
  }
}

}  // namespace vexor
