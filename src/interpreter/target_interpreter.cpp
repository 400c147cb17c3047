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

/// What the body does after a directive.
enum class Flow { kGoOn, kEndBody };

using DirectiveHandler = Flow (*)(Run& run, TextBuffer& ScriptText);

/// Moves past the ":" that must end the keyword word, or reports `syntax`.
bool ExpectColon(Run& run, TextBuffer& ScriptText, std::string_view syntax) {
  if (ScriptText.PeekChar() != ':') {
    run.ReportScriptError(syntax);
    return false;
  }
  return true;
}

/// Skips blanks and tests for the ">" that closes a directive; moves to the next line.
bool ExpectClose(Run& run, TextBuffer& ScriptText, std::string_view message) {
  ScriptText.SkipChars(kBlanks);
  if (ScriptText.PeekChar() != '>') {
    run.ReportScriptError(message);
    return false;
  }
  ScriptText.NextLine();
  return true;
}

Flow CreateFile(Run& run, TextBuffer& s) {
  if (ExpectColon(run, s, "Syntax: << createfile: section [,keep] >>\r\n")) {
    s.Advance(1);
    GenerateFile(run, s);
  }
  return Flow::kGoOn;
}

Flow DeleteFiles(Run& run, TextBuffer& s) {
  if (ExpectClose(run, s, "Missing '>'\r\n")) DeleteGeneratedFiles(run);
  return Flow::kGoOn;
}

Flow Else(Run& run, TextBuffer& s) {
  EndOfBranch(run, s, Keyword::kElse);
  return Flow::kGoOn;
}

Flow ElseIf(Run& run, TextBuffer& s) {
  EndOfBranch(run, s, Keyword::kElseIf);
  return Flow::kGoOn;
}

Flow EndIf(Run& run, TextBuffer& s) {
  EndOfBranch(run, s, Keyword::kEndIf);
  return Flow::kGoOn;
}

Flow EndFor(Run& run, TextBuffer& s) {
  ExpectClose(run, s, "Expecting '>'\r\n");
  return Flow::kEndBody;
}

Flow Error(Run& run, TextBuffer& s) {
  MessageDirective(run, s, true);
  return Flow::kGoOn;
}

Flow ForEach(Run& run, TextBuffer& s) {
  if (s.PeekChar() == ':') s.Advance(1);
  ForEachDirective(run, s);
  return Flow::kGoOn;
}

Flow If(Run& run, TextBuffer& s) {
  IfDirective(run, s);
  return Flow::kGoOn;
}

Flow Macro(Run& run, TextBuffer& s) {
  if (ExpectColon(run, s, "Syntax: << macro: macro [+]= expression >>\r\n")) MacroDirective(run, s);
  return Flow::kGoOn;
}

Flow Message(Run& run, TextBuffer& s) {
  MessageDirective(run, s, false);
  return Flow::kGoOn;
}

Flow WorkingDir(Run& run, TextBuffer& s) {
  StoreWorkingDirectory(run, s);
  if (run.ErrorCount == 0) s.NextLine();
  return Flow::kGoOn;
}

struct Directive {
  std::string_view keyword;
  Keyword code;
  DirectiveHandler handler;
};

/// Every directive: its keyword, its code and what runs it.
constexpr Directive kDirectives[] = {
    {"createfile", Keyword::kCreateFile, CreateFile},
    {"deletefiles", Keyword::kDeleteFiles, DeleteFiles},
    {"else", Keyword::kElse, Else},
    {"elseif", Keyword::kElseIf, ElseIf},
    {"endfor", Keyword::kEndFor, EndFor},
    {"endif", Keyword::kEndIf, EndIf},
    {"error", Keyword::kError, Error},
    {"foreach", Keyword::kForEach, ForEach},
    {"if", Keyword::kIf, If},
    {"macro", Keyword::kMacro, Macro},
    {"message", Keyword::kMessage, Message},
    {"workingdir", Keyword::kWorkingDir, WorkingDir},
};

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// A line that begins with "<": the keyword word, then its handler.
Flow RunDirective(Run& run, TextBuffer& s) {
  s.Advance(1);
  s.ReadWordInto(&run.WorkText);
  Keyword code = KeywordCode(run.WorkText.view());
  for (const Directive& d : kDirectives) {
    if (d.code == code) return d.handler(run, s);
  }
  run.ReportScriptError("Unknown command\r\n");
  return Flow::kGoOn;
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

Keyword KeywordCode(std::string_view word) {
  std::size_t n = 0;
  while (n < word.size() && IsAsciiAlnum(word[n]))
    ++n;
  std::string_view run = word.substr(0, n);
  for (const Directive& d : kDirectives) {
    if (EqualsNoCase(run, d.keyword)) return d.code;
  }
  return Keyword::kNone;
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
    if (s.SkipChars(kBlanks) == kNotFound) return;
    switch (s.PeekChar()) {
      case ';':
        s.NextLine();
        break;
      case '[':
        return;
      case '#':
        CallTarget(run, s);
        break;
      case '@': {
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
      case '<':
        if (RunDirective(run, s) == Flow::kEndBody) return;
        break;
      default:
        FetchCommandLine(run, s);
        ExecuteCommand(run, run.CommandText);
        break;
    }
  }
}

}  // namespace vexor
