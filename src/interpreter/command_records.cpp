/*
 * Connects a run to its command log: the directive opens the log and hands it to the run, and the
 * check compares an output's last record with the command now guarding it.
 */
#include "interpreter/command_records.h"

#include <optional>

#include "interpreter/script_lines.h"
#include "macros/macro_expansion.h"
#include "support/ascii.h"

namespace vexor {

void CommandLogDirective(Run& run) {
  std::optional<std::string> name =
      ReadDirectiveFileName(run, "Syntax: << commandlog: file >>\r\n");
  if (!name) return;
  const std::string path = run.System.AbsolutePath(*name);
  // -n writes nothing: not even a compaction of the log.
  CommandLog log;
  // Opened into a local, so a refused file leaves the run's current log in place; a file that does
  // not exist yet is accepted.
  if (log.Open(run.System, path, !run.RunOptions.NoExecute) == CommandLog::OpenResult::kNotALog) {
    run.Notice("vexor: " + path + " is not a command log (its first line is not \"" +
               CommandLogHeader() + "\"); it is left as it is");
    return;
  }
  run.Dependencies.Log = std::move(log);
}

bool LogSaysBuild(Run& run, const CommandRecord* record, std::string& reason) {
  if (record == nullptr) return false;
  // Tested before the text, so a failed command builds again even when unchanged.
  if (!record->succeeded) {
    reason = "its last command failed";
    return true;
  }
  std::string storage;
  const std::optional<std::string_view> command =
      QuietlyExpandedView(run, run.CommandText.View(), storage);
  // Recorded commands were trimmed before they ran, so an untrimmed "cc a.c " would differ from
  // "cc a.c" and build every time.
  if (command && TrimChars(*command, kWhitespace) == record->command) return false;
  reason = "its command changed";
  return true;
}

}  // namespace vexor
