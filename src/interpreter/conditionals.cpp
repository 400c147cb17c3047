#include "interpreter/conditionals.h"

#include <string_view>

#include "interpreter/dependency_check.h"
#include "support/ascii.h"
#include "support/counted_string.h"

namespace vexor {

namespace {

constexpr std::size_t kFirstOperandCapacity = 256;
constexpr std::size_t kSecondOperandCapacity = 4096;

constexpr std::string_view kExpectingClose = "Expecting '>'\r\n";
constexpr std::string_view kIfSyntax = "Syntax error in <<if>>\r\n";
constexpr std::string_view kMissingEndIf = "Missing '<<endif>>'\r\n";

/// The value of "FIRST = SECOND": false without FIRST; equality of values when SECOND names a
/// macro; else whether FIRST's value begins with SECOND's text.
bool Compare(Run& run, std::string_view first, std::string_view second) {
  MacroNode* left = run.MacroTable.lookup(first);
  if (left == nullptr) return false;
  if (MacroNode* right = run.MacroTable.lookup(second)) return left->value.Equals(right->value);
  // The prefix test reads from the value's start; the cursor is put back because a loop over
  // this macro reads its words through that same cursor and would otherwise start over forever.
  TextBuffer& value = left->value;
  std::uint32_t saved = value.Position();
  value.MoveToStart();
  bool match = value.MatchAt(second) != kNotFound;
  value.MoveTo(saved);
  return match;
}

/// Skips the rest of a block to its matching endif, the cursor already past the keyword that
/// started the skip. With `takeBranch`, an else or a true elseif at depth 1 ends the skip too.
void SkipBlock(Run& run, TextBuffer& ScriptText, bool takeBranch) {
  std::uint32_t depth = 1;
  while (run.ErrorCount == 0) {
    switch (NextDirective(run, ScriptText)) {
      case Keyword::kNone:
        run.ReportScriptError(kMissingEndIf);
        return;
      case Keyword::kIf:
        // The nested condition is not read: its line is passed over whole.
        ScriptText.NextLine();
        ++depth;
        break;
      case Keyword::kEndIf:
        if (--depth == 0) {
          ScriptText.NextLine();
          return;
        }
        break;
      case Keyword::kElseIf:
        if (takeBranch && depth == 1 && EvaluateCondition(run, ScriptText)) return;
        break;
      case Keyword::kElse:
        if (takeBranch && depth == 1) {
          ScriptText.NextLine();
          return;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

bool EvaluateCondition(Run& run, TextBuffer& ScriptText) {
  ScriptText.SkipChars(kBlanks);
  bool negated = false;
  if (ScriptText.PeekChar() == '!') {
    negated = true;
    ScriptText.Advance(1);
    ScriptText.SkipChars(kBlanks);
  }
  CountedString first(kFirstOperandCapacity);
  ScriptText.ReadWordInto(&first);

  if (EqualsNoCase(first.view(), "exists")) {
    CountedString file(kFirstOperandCapacity);
    ScriptText.ReadWordInto(&file);
    if (!ExpectClose(run, ScriptText, kExpectingClose)) return false;
    ScriptText.NextLine();
    return FileExists(run, file.str()) != negated;
  }

  ScriptText.SkipChars(kBlanks);
  switch (ScriptText.PeekChar()) {
    case '>':
      ScriptText.NextLine();
      return (run.MacroTable.lookup(first.view()) != nullptr) != negated;
    case '=': {
      ScriptText.Advance(1);
      // "=" is a delimiter, so "==" reads the same as "=".
      CountedString second(kSecondOperandCapacity);
      ScriptText.ReadWordInto(&second);
      if (!ExpectClose(run, ScriptText, kExpectingClose)) return false;
      ScriptText.NextLine();
      return Compare(run, first.view(), second.view()) != negated;
    }
    default:
      run.ReportScriptError(kIfSyntax);
      return false;
  }
}

Keyword NextDirective(Run& run, TextBuffer& ScriptText) {
  // A "<<" whose word is no keyword (a here-document in a command line, say) is passed over:
  // only the real end of the script answers kNone.
  while (ScriptText.Find("<<") != kNotFound) {
    ScriptText.Advance(2);
    ScriptText.ReadWordInto(&run.WorkText);
    Keyword code = KeywordCode(run.WorkText.view());
    if (code != Keyword::kNone) return code;
  }
  return Keyword::kNone;
}

void IfDirective(Run& run, TextBuffer& ScriptText) {
  bool holds = EvaluateCondition(run, ScriptText);
  if (run.ErrorCount != 0 || holds) return;
  SkipBlock(run, ScriptText, true);
}

void EndOfBranch(Run& run, TextBuffer& ScriptText, Keyword code) {
  ScriptText.NextLine();
  if (code == Keyword::kEndIf) return;
  // The end of a taken branch: every further else and elseif of the block is passed over, and
  // their conditions are not read.
  SkipBlock(run, ScriptText, false);
}

}  // namespace vexor
