#include "interpreter/command_records.h"

#include <optional>

#include "interpreter/command_execution.h"
#include "interpreter/depfiles.h"
#include "interpreter/parallel_blocks.h"
#include "interpreter/script_lines.h"
#include "macros/macro_expansion.h"
#include "support/fatal.h"

namespace vexor {

namespace {

void Record(Run& run, const GuardedCommand& guarded, bool succeeded) {
  std::string detail;
  // What the depfile the command has just written lists: the next run need not read it.
  std::optional<DepfileRecord> depfile;
  if (succeeded && !guarded.depfile.empty())
    depfile = RecordOfDepfile(run, guarded.depfile, guarded.key);
  if (!run.Log.Append(run.System, {succeeded, guarded.key, guarded.command}, std::move(depfile),
                      detail))
    run.Notice("vexor: command log " + run.Log.Path() + ": " + detail);
}

}  // namespace

void CommandLogDirective(Run& run) {
  std::optional<std::string> name =
      ReadDirectiveFileName(run, "Syntax: << commandlog: file >>\r\n");
  if (!name) return;
  const std::string path = run.System.AbsolutePath(*name);
  // -n writes nothing: not even a compaction of the log.
  CommandLog log;
  if (log.Open(run.System, path, !run.RunOptions.NoExecute) == CommandLog::OpenResult::kNotALog) {
    run.Notice("vexor: " + path + " is not a command log (its first line is not \"" +
               std::string(kCommandLogHeader) + "\"); it is left as it is");
    return;
  }
  run.Log = std::move(log);
}

bool LogSaysBuild(Run& run, const CommandRecord* record, std::string& reason) {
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
  run.CommandText.Trim();
  std::string path = run.System.AbsolutePath(output);
  std::string key = OutputKey(path, run.System.WindowsNames());
  const GuardedCommand guarded{
      output,
      std::move(path),
      std::move(key),
      run.System.FileTime(output),
      std::string(run.CommandText.View()),
      run.LineDepfile.empty() ? std::string() : run.System.AbsolutePath(run.LineDepfile)};
  const bool inBlock = InParallelBlock(run);
  if (inBlock) run.Running.Guarded = guarded;
  const std::uint32_t launched = run.ProcessCount;
  const std::uint32_t failed = run.ProcessErrorCount;
  try {
    ExecuteCommand(run);
  } catch (const Interrupted&) {
    // In a block, a command that was started ends as the block collects it.
    if (!inBlock) GuardedCommandEnded(run, guarded, true, true);
    throw;
  }
  run.Running.Guarded = {};
  // A cd line, or a line refused before it ran, launched nothing to record.
  if (inBlock || run.ProcessCount == launched) return;
  GuardedCommandEnded(run, guarded, run.ProcessErrorCount != failed, false);
}

void GuardedCommandEnded(Run& run, const GuardedCommand& guarded, bool failed, bool interrupted) {
  if (!failed) {
    if (run.Log.On()) Record(run, guarded, true);
    return;
  }
  // An output the command wrote is dated back, whether or not it was there before, so that
  // neither dates nor a rerun with -b can take it for a finished one.
  const std::optional<std::uint64_t> after = run.System.FileTime(guarded.path);
  if (after && after != guarded.timeBefore && run.System.MarkFileOld(guarded.path)) {
    run.FileTimes.Forget();
    run.Notice("vexor: " + guarded.name + ": its command " +
               (interrupted ? "was interrupted" : "failed") +
               "; it is dated back so that the next run builds it again");
  }
  if (run.Log.On()) Record(run, guarded, false);
}

}  // namespace vexor
