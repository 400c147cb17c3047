#include "interpreter/target_interpreter.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "interpreter/command_records.h"
#include "interpreter/commands.h"
#include "interpreter/conditionals.h"
#include "interpreter/dependency_check.h"
#include "interpreter/depfiles.h"
#include "interpreter/generated_files.h"
#include "interpreter/loops.h"
#include "interpreter/messages.h"
#include "interpreter/parallel_blocks.h"
#include "interpreter/target_list.h"
#include "macros/macro_declarations.h"
#include "macros/macro_expansion.h"
#include "support/nearest_name.h"
#include "support/section_file.h"

namespace vexor {

namespace handlers {

// A handler hands its directive to its family's file. The ":" or ">" after a keyword is tested
// here only where the family's entry point starts after it (or, for deletefiles and endfor,
// where there is no more to the directive); the families test the rest themselves.

void CreateFile(Run& run, Keyword) {
  if (!ExpectColon(run, kCreateFileSyntax)) return;
  run.ScriptText().Advance(1);
  GenerateFile(run);
}

void DeleteFiles(Run& run, Keyword) {
  if (!ExpectClose(run, "Missing '>'\r\n")) return;
  run.ScriptText().NextLine();
  DeleteGeneratedFiles(run);
}

void EndFor(Run& run, Keyword) {
  if (ExpectClose(run, "Expecting '>'\r\n")) run.ScriptText().NextLine();
}

void ForEach(Run& run, Keyword) {
  TextBuffer& script = run.ScriptText();
  if (script.PeekChar() == ':') script.Advance(1);
  ForEachDirective(run);
}

void If(Run& run, Keyword) {
  IfDirective(run);
}

void Macro(Run& run, Keyword) {
  if (ExpectColon(run, "Syntax: << macro: macro [+]= expression >>\r\n")) MacroDirective(run);
}

void Message(Run& run, Keyword code) {
  MessageDirective(run, code == Keyword::kError);
}

void LogCommands(Run& run, Keyword) {
  CommandLogDirective(run);
}

void Depfile(Run& run, Keyword) {
  DepfileDirective(run);
}

void WorkingDir(Run& run, Keyword) {
  // As before a cd: the queued commands start in the directory they were written for.
  StartQueuedCommands(run);
  StoreWorkingDirectory(run);
  if (run.ErrorCount == 0) run.ScriptText().NextLine();
}

void EndOfBranch(Run& run, Keyword code) {
  vexor::EndOfBranch(run, code);
}

void Parallel(Run& run, Keyword code) {
  if (code == Keyword::kParallel) {
    OpenParallelBlock(run);
  } else {
    CloseParallelBlock(run);
  }
}

}  // namespace handlers

namespace {

/// "Unknown command" for the directive whose "<" is at `opening`, the cursor after the word
/// that is no keyword, with the nearest keyword.
void ReportUnknownDirective(Run& run, std::uint32_t opening) {
  std::uint32_t at = run.WordStartBefore();
  const std::string_view word =
      run.ScriptText().View().substr(at, run.ScriptText().Position() - at);
  std::string_view keywords[std::size(kDirectives)];
  for (std::size_t i = 0; i < std::size(kDirectives); ++i)
    keywords[i] = kDirectives[i].keyword;
  if (word.empty()) at = opening;
  run.ReportScriptError("Unknown command\r\n", at,
                        word.empty() ? std::string("directive without a keyword")
                                     : "unknown directive '" + std::string(word) + "'" +
                                           DidYouMean(NearestName(word, keywords, true)));
}

/// "Target not found", the cursor after the called name at `at`, with the nearest target.
void ReportMissingTarget(Run& run, std::string_view label, std::uint32_t at) {
  TextBuffer& script = run.ScriptText();
  const std::string name = run.WorkText.str();
  // The list of targets moves the cursor, whose line the report names.
  const std::uint32_t position = script.Position();
  const std::vector<std::string> targets = TargetNames(*run.Script);
  script.MoveTo(position);
  run.ReportScriptError(
      "Target not found :" + std::string(label) + "\r\n", at,
      "target '" + name + "' not found" + DidYouMean(NearestName(name, targets, true)));
}

/// A directive line: runs its handler; true when the directive ends the body.
bool RunDirective(Run& run) {
  const std::uint32_t opening = run.ScriptText().Position();
  const Directive* directive = ReadDirective(run);
  if (directive == nullptr) {
    ReportUnknownDirective(run, opening);
    return false;
  }
  directive->run(run, directive->code);
  return directive->loop == LoopMark::kCloses;
}

/// A line that begins with "#": runs the named target's body, then goes on after the call.
void CallTarget(Run& run) {
  TextBuffer& script = run.ScriptText();
  const std::uint32_t nameStart = script.Advance(1);
  script.ReadWordInto(&run.WorkText);
  // The "#" is no delimiter: the name starts after it.
  const std::uint32_t at = std::max(nameStart, run.WordStartBefore());
  std::string label = "[" + run.WorkText.str() + "]";
  run.TargetName.assign(label);
  std::uint32_t resume = script.Position();
  if (run.Script->FindLabel(run.TargetName.view()) == kNotFound) {
    ReportMissingTarget(run, label, at);
    return;
  }
  if (run.CallDepth >= run.MaxCallDepth) {
    script.MoveTo(resume);
    run.ReportScriptError("Target calls nested too deeply :" + label + "\r\n", at,
                          "calls of target '" + run.WorkText.str() + "' nested more than " +
                              std::to_string(run.MaxCallDepth) + " deep");
    return;
  }
  script.NextLine();
  ++run.CallDepth;
  ++run.TargetDepth;
  std::optional<std::size_t> span;
  if (run.Timeline != nullptr)
    span = run.Timeline->BeginSpan(SpanKind::kTarget, label, TimelineNow(run.System));
  RunLines(run);
  if (span) run.Timeline->EndSpan(*span, TimelineNow(run.System));
  // A depfile directive that no dependency line of the called target took ends with it.
  run.Dependencies.DropDepfile(run.TargetDepth);
  --run.TargetDepth;
  --run.CallDepth;
  script.MoveTo(resume);
  script.NextLine();
}

/// A line that begins with "@" and the command line it guards: the words and the guarded line
/// are each gathered once, the check answers, and the gathered command runs or is passed over.
void RunDependencyLine(Run& run) {
  TextBuffer& script = run.ScriptText();
  script.Advance(1);
  FetchLine(run, run.DependencyText);
  // What the check asks about must not be half-written by a command still running.
  AwaitWordsOf(run, run.DependencyText);
  const std::uint32_t guarded = script.Position();
  GatherLine(run, run.CommandText);
  const std::uint32_t guardedEnd = script.Position();
  // The check's reports name the line after the "@" line, from its start.
  script.MoveTo(guarded);
  // Taken whatever the answer: a depfile belongs to this line only.
  const std::string depfile = run.Dependencies.TakeDepfile(run.TargetDepth);
  const bool build = CheckDependencies(run, depfile);
  if (run.ErrorCount != 0) return;
  script.MoveTo(guardedEnd);
  if (build) ExpandMacros(run, run.CommandText);
  script.NextLine();
  if (!build) return;
  RunGuardedCommand(run, DependencyOutput(run), depfile);
}

/// The lines of a body, as RunLines runs them between its begin and end.
void RunBody(Run& run) {
  TextBuffer& script = run.ScriptText();
  while (run.ErrorCount == 0) {
    // A command of a block that has failed stops the block before its next line.
    if (!run.Running.empty()) {
      CollectEndedCommands(run);
      if (run.ErrorCount != 0) return;
    }
    switch (ClassifyLine(run)) {
      case LineKind::kEnd:
      case LineKind::kSection:
        return;
      case LineKind::kComment:
        script.NextLine();
        break;
      case LineKind::kCall:
        CallTarget(run);
        break;
      case LineKind::kDependency:
        RunDependencyLine(run);
        break;
      case LineKind::kDirective:
        if (RunDirective(run)) return;
        break;
      case LineKind::kCommand:
        FetchCommandLine(run);
        // The look for ended commands at the top of this loop is the one before its start.
        RunCommand(run, nullptr, true);
        break;
    }
  }
}

}  // namespace

void RunLines(Run& run) {
  const std::uint32_t outer = BeginBody(run);
  RunBody(run);
  EndBody(run, outer);
}

}  // namespace vexor
