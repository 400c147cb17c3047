#include "interpreter/command_records.h"

#include <optional>

#include "interpreter/command_execution.h"
#include "interpreter/script_lines.h"
#include "macros/macro_expansion.h"
#include "support/fatal.h"

namespace vexor {

namespace {

constexpr std::size_t kFileNameCapacity = 256;

void Record(Run& run, const std::string& output, bool succeeded) {
  std::string detail;
  const std::string key = run.System.AbsolutePath(output);
  if (!run.Log.Append(run.System, {succeeded, key, std::string(run.CommandText.View())}, detail))
    run.Notice("vexor: command log " + run.Log.Path() + ": " + detail);
}

/// A failed or interrupted command: an output it wrote is dated back, whether or not it was
/// there before, so that neither dates nor a rerun with -b can take it for a finished one.
void OutputOfFailedCommand(Run& run, const std::string& output,
                           const std::optional<std::uint64_t>& before, bool interrupted) {
  const std::optional<std::uint64_t> after = run.System.FileTime(output);
  if (after && after != before && run.System.MarkFileOld(output)) {
    run.FileTimes.Forget();
    run.Notice("vexor: " + output + ": its command " +
               (interrupted ? "was interrupted" : "failed") +
               "; it is dated back so that the next run builds it again");
  }
  if (run.Log.On()) Record(run, output, false);
}

}  // namespace

void CommandLogDirective(Run& run) {
  CountedString name(kFileNameCapacity);
  if (!ReadDirectiveFileName(run, name, "Syntax: << commandlog: file >>\r\n")) return;
  const std::string path = run.System.AbsolutePath(name.str());
  // -n writes nothing: not even a compaction of the log.
  CommandLog log;
  if (log.Open(run.System, path, !run.RunOptions.NoExecute) == CommandLog::OpenResult::kNotALog) {
    run.Notice("vexor: " + path + " is not a command log (its first line is not \"" +
               std::string(kCommandLogHeader) + "\"); it is left as it is");
    return;
  }
  run.Log = std::move(log);
}

bool LogSaysBuild(Run& run, const std::string& output, std::string& reason) {
  if (!run.Log.On()) return false;
  const CommandRecord* record = run.Log.Find(run.System.AbsolutePath(output));
  if (record == nullptr) return false;
  if (!record->succeeded) {
    reason = "its last command failed";
    return true;
  }
  TextBuffer command;
  command.InsertString(run.CommandText.View());
  const bool expanded = ExpandMacrosQuietly(run, command);
  command.Trim();
  if (expanded && command.View() == record->command) return false;
  reason = "its command changed";
  return true;
}

void RunGuardedCommand(Run& run, const std::string& output) {
  if (run.RunOptions.NoExecute || output.empty()) return ExecuteCommand(run);
  const std::optional<std::uint64_t> before = run.System.FileTime(output);
  const std::uint32_t launched = run.ProcessCount;
  const std::uint32_t failed = run.ProcessErrorCount;
  try {
    ExecuteCommand(run);
  } catch (const Interrupted&) {
    OutputOfFailedCommand(run, output, before, true);
    throw;
  }
  // A cd line, or a line refused before it ran, launched nothing to record.
  if (run.ProcessCount == launched) return;
  if (run.ProcessErrorCount != failed) {
    OutputOfFailedCommand(run, output, before, false);
  } else if (run.Log.On()) {
    Record(run, output, true);
  }
}

}  // namespace vexor
