#include "interpreter/loops.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "interpreter/script_lines.h"
#include "interpreter/target_interpreter.h"
#include "support/counted_string.h"

namespace vexor {

namespace {

constexpr std::string_view kIterator = "%";

/// Passes over a loop body without running it, from the cursor to just after its matching
/// endfor line, counting nested loops. The lines are classified as RunLines classifies them, so
/// the body ends where it would end if it ran: a "[" line or the end of the script stops it too.
void SkipLoopBody(Run& run) {
  TextBuffer& script = run.ScriptText();
  std::uint32_t depth = 1;
  for (;;) {
    switch (ClassifyLine(run)) {
      case LineKind::kEnd:
      case LineKind::kSection:
        return;
      case LineKind::kComment:
      case LineKind::kCall:
        script.NextLine();
        break;
      case LineKind::kDependency:
        // The guarded line is a command whatever its first character.
        SkipCommandLine(run);
        SkipCommandLine(run);
        break;
      case LineKind::kDirective: {
        const Directive* directive = ReadDirective(run);
        if (directive == nullptr) {
          script.NextLine();
          break;
        }
        if (!directive->textEnd.empty() && script.PeekChar() == ':') {
          script.Find(directive->textEnd);
        }
        script.NextLine();
        if (directive->loop == LoopMark::kOpens) ++depth;
        if (directive->loop == LoopMark::kCloses && --depth == 0) return;
        break;
      }
      case LineKind::kCommand:
        // With its continuation lines.
        SkipCommandLine(run);
        break;
    }
  }
}

}  // namespace

void ForEachDirective(Run& run) {
  TextBuffer& script = run.ScriptText();
  if (run.ErrorCount != 0) return;
  // The handler has passed the ":" after the keyword, when there is one.
  const std::uint32_t after = script.Position();
  const std::uint32_t keyword =
      run.WordStartBefore(after > 0 && script.View()[after - 1] == ':' ? after - 1 : after);
  script.SkipChars(kBlanks);
  CountedString word;
  script.ReadWordInto(&word);
  const std::string listName = word.str();
  MacroNode* list = run.MacroTable.lookup(listName);
  if (list == nullptr) {
    const std::uint32_t at = std::max(keyword, run.WordStartBefore());
    run.ReportScriptError("foreach iterator macro not defined :" + listName + "\r\n", at,
                          listName.empty()
                              ? std::string("'foreach' needs the name of a list macro")
                              : "foreach list macro '" + listName + "' is not defined");
    return;
  }
  run.MacroTable.startWords(list);
  if (!ExpectClose(run, "expecting '>'\r\n")) return;
  // Each pass runs a level deeper on the stack, as a target call does, and shares its limit.
  if (run.CallDepth >= run.MaxCallDepth) {
    run.ReportScriptError(
        "foreach loops nested too deeply\r\n", keyword,
        "loops and calls nested more than " + std::to_string(run.MaxCallDepth) + " deep");
    return;
  }
  script.NextLine();
  const std::uint32_t bodyStart = script.Position();

  // The words are read through the list macro's own word cursor, which a new value of the
  // macro puts at its end. The macro is looked up again before every word: a body that deletes
  // it ends the loop instead of leaving it reading freed text.
  bool ran = false;
  while (true) {
    list = run.MacroTable.lookup(listName);
    if (list == nullptr || run.MacroTable.readWord(list, word) == nullptr) break;
    run.MacroTable.setString(kIterator, word.view(), false);
    script.MoveTo(bodyStart);
    ++run.CallDepth;
    RunLines(run);
    --run.CallDepth;
    ran = true;
    if (run.ErrorCount != 0) break;
  }
  if (!ran) SkipLoopBody(run);
  run.MacroTable.undefine(kIterator);
}

}  // namespace vexor
