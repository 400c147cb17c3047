#include "interpreter/conditionals.h"

#include <string>
#include <string_view>
#include <vector>

#include "interpreter/dependency_check.h"
#include "support/ascii.h"
#include "support/counted_string.h"

namespace vexor {

namespace {

constexpr std::string_view kExpectingClose = "Expecting '>'\r\n";
constexpr std::string_view kIfSyntax = "Syntax error in <<if>>\r\n";
constexpr std::string_view kMissingEndIf = "Missing '<<endif>>'\r\n";

/// The value of "FIRST = SECOND": false without FIRST; equality of values when SECOND names a
/// macro; else whether FIRST's value begins with SECOND's text.
bool Compare(Run& run, std::string_view first, std::string_view second) {
  MacroNode* left = run.MacroTable.lookup(first);
  if (left == nullptr) return false;
  if (MacroNode* right = run.MacroTable.lookup(second)) return left->value() == right->value();
  // An empty SECOND matches only an empty value.
  std::string_view value = left->value();
  return second.empty() ? value.empty() : value.starts_with(second);
}

/// Skips the rest of a block to its matching endif, the cursor already past the keyword that
/// started the skip, which stands at `opener`. With `takeBranch`, an else or a true elseif at
/// depth 1 ends the skip too. A missing endif is placed at the innermost if left open, else at
/// `opener`, the directive `keyword`.
void SkipBlock(Run& run, bool takeBranch, std::uint32_t opener, std::string_view keyword) {
  TextBuffer& script = run.ScriptText();
  std::uint32_t depth = 1;
  std::vector<std::uint32_t> nested;
  while (run.ErrorCount == 0) {
    switch (NextDirective(run)) {
      case Keyword::kNone: {
        std::string unclosed(nested.empty() ? keyword : "if");
        unclosed.insert(0, 1, '\'');
        unclosed += "' without '<<endif>>'";
        run.ReportScriptError(kMissingEndIf, nested.empty() ? opener : nested.back(), unclosed);
        return;
      }
      case Keyword::kIf:
        nested.push_back(run.WordStartBefore());
        // The nested condition is not read: its line is passed over whole.
        script.NextLine();
        ++depth;
        break;
      case Keyword::kEndIf:
        if (!nested.empty()) nested.pop_back();
        if (--depth == 0) {
          script.NextLine();
          return;
        }
        break;
      case Keyword::kElseIf:
        if (takeBranch && depth == 1 && EvaluateCondition(run)) return;
        break;
      case Keyword::kElse:
        if (takeBranch && depth == 1) {
          script.NextLine();
          return;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

bool EvaluateCondition(Run& run) {
  TextBuffer& script = run.ScriptText();
  script.SkipChars(kBlanks);
  bool negated = false;
  if (script.PeekChar() == '!') {
    negated = true;
    script.Advance(1);
    script.SkipChars(kBlanks);
  }
  CountedString first;
  script.ReadWordInto(&first);

  if (EqualsNoCase(first.view(), "exists")) {
    CountedString file;
    script.ReadWordInto(&file);
    if (!ExpectClose(run, kExpectingClose)) return false;
    script.NextLine();
    return FileExists(run, file.str()) != negated;
  }

  const std::uint32_t after = script.Position();
  script.SkipChars(kBlanks);
  switch (script.PeekChar()) {
    case '>':
      script.NextLine();
      return (run.MacroTable.lookup(first.view()) != nullptr) != negated;
    case '=': {
      script.Advance(1);
      // "=" is a delimiter, so "==" reads the same as "=".
      CountedString second;
      script.ReadWordInto(&second);
      if (!ExpectClose(run, kExpectingClose)) return false;
      script.NextLine();
      return Compare(run, first.view(), second.view()) != negated;
    }
    default: {
      const std::uint32_t expected = run.NextOnLine(after);
      const std::string_view found = run.ScriptWordAt(expected);
      run.ReportScriptError(
          kIfSyntax, expected,
          "expected '>' or '=' after '" + first.str() + "'" +
              (found.empty() ? std::string() : ", found '" + std::string(found) + "'"));
      return false;
    }
  }
}

Keyword NextDirective(Run& run) {
  TextBuffer& script = run.ScriptText();
  // A "<<" whose word is no keyword (a here-document in a command line, say) is passed over:
  // only the real end of the script answers kNone.
  while (script.Find("<<") != kNotFound) {
    script.Advance(2);
    script.ReadWordInto(&run.WorkText);
    Keyword code = KeywordCode(run.WorkText.view());
    if (code != Keyword::kNone) return code;
  }
  return Keyword::kNone;
}

void IfDirective(Run& run) {
  const std::uint32_t opener = run.WordStartBefore();
  bool holds = EvaluateCondition(run);
  if (run.ErrorCount != 0 || holds) return;
  SkipBlock(run, true, opener, "if");
}

void EndOfBranch(Run& run, Keyword code) {
  TextBuffer& script = run.ScriptText();
  const std::uint32_t opener = run.WordStartBefore();
  script.NextLine();
  if (code == Keyword::kEndIf) return;
  // The end of a taken branch: every further else and elseif of the block is passed over, and
  // their conditions are not read.
  SkipBlock(run, false, opener, code == Keyword::kElse ? "else" : "elseif");
}

}  // namespace vexor
