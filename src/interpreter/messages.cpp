#include "interpreter/messages.h"

#include <string>
#include <string_view>

#include "interpreter/script_lines.h"
#include "macros/macro_expansion.h"
#include "support/ascii.h"
#include "support/output.h"

namespace vexor {

namespace {

constexpr std::string_view kMessageSyntax = "Syntax: << message/error: message to print >>\r\n";
constexpr std::string_view kWorkingDirSyntax = "Syntax: < workingdir [=] macro >\r\n";

}  // namespace

void MessageDirective(Run& run, bool isError) {
  TextBuffer& script = run.ScriptText();
  const std::uint32_t keyword = run.WordStartBefore();
  // An error directive counts itself first, so a malformed one counts twice.
  if (isError) ++run.ErrorCount;
  if (!ExpectColon(run, kMessageSyntax)) return;
  std::uint32_t start = script.Advance(1);
  // The text runs over line breaks to the first ">>"; a single ">" is part of it. A failed
  // search leaves the cursor at the end, whose line the report then names.
  std::uint32_t end = script.Find(">>");
  if (end == kNotFound) {
    run.ReportScriptError(kMessageSyntax, keyword,
                          std::string(isError ? "'error'" : "'message'") + " without its '>>'");
    return;
  }
  TextBuffer& text = run.MessageText;
  text.Clear();
  script.AppendRangeTo(start, end, text);
  // An expansion error still prints what was expanded; the interpreter stops afterwards.
  ExpandMacros(run, text);
  // Made printable in the message's own buffer, and printed from it with the line end: the
  // text is copied once more, into the output.
  MakePrintable(text.TextPtr(), text.Length());
  run.PrintJoined(text.View(), run.LineEnd(), {});
  // An error the script raises is one an editor should show as well: on one line, each run
  // of blanks and line breaks one blank.
  if (isError) {
    std::string said;
    for (char c : TrimChars(text.View(), kWhitespace)) {
      if (kWhitespace.find(c) == std::string_view::npos) {
        said += c;
      } else if (said.back() != ' ') {
        said += ' ';
      }
    }
    run.Notice(run.EditorErrorLine(keyword, said.empty() ? "'error' without a message" : said));
  }
  script.NextLine();
}

void StoreWorkingDirectory(Run& run) {
  TextBuffer& script = run.ScriptText();
  run.WorkText.assign(run.System.CurrentDirectory());
  TextBuffer directory;
  directory.InsertString(run.WorkText.view());
  script.SkipChars(kBlanks);
  if (script.PeekChar() == '=') script.Advance(1);
  script.ReadWordInto(&run.WorkText);
  if (!ExpectClose(run, kWorkingDirSyntax)) return;
  run.MacroTable.set(run.WorkText.view(), directory, false);
}

}  // namespace vexor
