#include "interpreter/dependency_check.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "interpreter/command_records.h"
#include "interpreter/commands.h"
#include "interpreter/depfiles.h"
#include "support/counted_string.h"

namespace vexor {

namespace {

// One line on the run's explanation stream, when somebody asked for it (VEXOR_EXPLAIN).
void Explain(Run& run, std::string_view output, std::string_view answer) {
  std::string line = "vexor explain: ";
  line += output;
  line += ": ";
  line += answer;
  run.Outputs.ExplainOut->write(line);
}

std::string Stamped(Run& run, std::string_view name, std::uint64_t time) {
  return std::string(name) + " (" + run.System.FileTimeText(time) + ")";
}

/// Where `word` stands in the "@" line that ends before the cursor (at the start of the line
/// it guards): its first place there, or the "@" when a macro's value gave it.
std::uint32_t PlaceInDependencyLine(Run& run, std::string_view word) {
  const std::string_view text = run.ScriptText().View();
  const std::size_t end = std::min<std::size_t>(run.ScriptText().Position(), text.size());
  // The "@" line's own "@" is the first non-blank character of its line.
  auto beginsLine = [text](std::size_t at) {
    const std::size_t before =
        at == 0 ? std::string_view::npos : text.find_last_not_of(" \t", at - 1);
    return before == std::string_view::npos || text[before] == '\n';
  };
  std::size_t at = end == 0 ? std::string_view::npos : text.rfind('@', end - 1);
  while (at != std::string_view::npos && !beginsLine(at))
    at = at == 0 ? std::string_view::npos : text.rfind('@', at - 1);
  if (at == std::string_view::npos) return 0;
  const std::size_t found = word.empty() ? std::string_view::npos : text.find(word, at);
  return static_cast<std::uint32_t>(found != std::string_view::npos && found < end ? found : at);
}

}  // namespace

bool CheckDependencies(Run& run, const std::string& depfile) {
  TextBuffer& line = run.DependencyText;
  CountedString name;
  if (run.RunOptions.ForceBuild) {
    if (run.Outputs.ExplainOut != nullptr) {
      line.MoveToStart();
      line.ReadWordInto(&name);
      Explain(run, name.view(), "building, -b ignores dates");
    }
    return true;
  }
  line.MoveToStart();
  if (line.ReadWordInto(&name) == nullptr) {
    run.ReportScriptError("Comparing files must have a target\r\n", PlaceInDependencyLine(run, {}),
                          "dependency line without a target");
    return false;
  }
  // One answer per word: missing, or its time.
  const std::optional<std::uint64_t> targetTime = run.Dependencies.FileTimes.FileTime(name.view());
  if (!targetTime) {
    if (run.Outputs.ExplainOut != nullptr) Explain(run, name.view(), "building, it does not exist");
    return true;
  }
  // An output dated back after its command failed counts as missing: dating alone cannot make a
  // line whose output is its only word build again.
  if (run.System.IsMarkedOld(*targetTime)) {
    if (run.Outputs.ExplainOut != nullptr)
      Explain(run, name.view(), "building, its last command failed");
    return true;
  }
  // The reading of the inputs overwrites `name`; only an explanation, a depfile and the command
  // log need the output again.
  const bool again =
      run.Outputs.ExplainOut != nullptr || !depfile.empty() || run.Dependencies.Log.On();
  const std::string output = again ? name.str() : std::string();

  // Left to right; the first newer dependency decides, and nothing after it is looked at.
  while (line.ReadWordInto(&name) != nullptr) {
    const std::optional<std::uint64_t> time = run.Dependencies.FileTimes.FileTime(name.view());
    if (!time) {
      std::string message = "Dependency file not found :";
      message += name.view();
      message += "\r\n";
      run.ReportScriptError(message, PlaceInDependencyLine(run, name.view()),
                            "dependency '" + name.str() + "' not found");
      return false;
    }
    if (*time > *targetTime) {
      if (run.Outputs.ExplainOut != nullptr) {
        Explain(run, output,
                "building, " + Stamped(run, name.view(), *time) + " is newer than " +
                    Stamped(run, output, *targetTime));
      }
      return true;
    }
  }
  // After the words written on the line: the depfile's prerequisites, then the command log.
  const CommandLog::Entry* logged =
      run.Dependencies.Log.On() ? run.Dependencies.Log.Find(OutputKeyOf(run, output)) : nullptr;
  const CommandRecord* commandRecord = logged && logged->command ? &*logged->command : nullptr;
  std::string reason;
  if ((!depfile.empty() && DepfileSaysBuild(run, depfile, output, logged, *targetTime, reason)) ||
      LogSaysBuild(run, commandRecord, reason)) {
    if (run.Outputs.ExplainOut != nullptr) Explain(run, output, "building, " + reason);
    return true;
  }
  if (run.Outputs.ExplainOut != nullptr) {
    Explain(run, output, "up to date, no input is newer than " + Stamped(run, output, *targetTime));
  }
  return false;
}

std::string DependencyOutput(Run& run) {
  CountedString name;
  run.DependencyText.MoveToStart();
  if (run.DependencyText.ReadWordInto(&name) == nullptr) return {};
  return name.str();
}

bool FileExists(Run& run, const std::string& path) {
  AwaitFiles(run, {path});
  return run.Dependencies.FileTimes.FileTime(path).has_value();
}

}  // namespace vexor
