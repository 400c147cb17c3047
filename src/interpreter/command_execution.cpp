#include "interpreter/command_execution.h"

#include <optional>
#include <string>

#include "interpreter/parallel_blocks.h"
#include "support/ascii.h"
#include "support/capacities.h"
#include "support/fatal.h"

namespace vexor {

namespace {

bool IsCdLine(std::string_view text) {
  return text.size() >= 3 && (text[0] == 'c' || text[0] == 'C') &&
         (text[1] == 'd' || text[1] == 'D') && text[2] == ' ';
}

/// Reads the directory of a "cd " line into WorkText; false, reported, when more follows it.
/// The directory is one word read by the command text's rules (quotes group); anything after it
/// is an error rather than dropped unseen, since "cd sub && make" would otherwise change the
/// directory and report the line a success.
bool ReadCdDirectory(Run& run) {
  TextBuffer& command = run.CommandText;
  command.MoveToStart();
  command.Advance(3);
  command.SkipChars(kBlanks);
  std::string_view text = command.View();
  std::uint32_t at = command.Position();
  // cmd.exe's cd takes /d (change the drive too) before the directory; vexor's change of
  // directory always does.
  if (run.System.CdTakesDriveSwitch() && at + 2 < text.size() && text[at] == '/' &&
      (text[at + 1] == 'd' || text[at + 1] == 'D') && IsBlank(text[at + 2])) {
    command.Advance(2);
    command.SkipChars(kBlanks);
    at = command.Position();
  }
  command.ReadWordInto(&run.WorkText);
  // A single-quoted word leaves the cursor on its closing quote.
  if (text[at] == '\'' && command.PeekChar() == '\'') command.Advance(1);
  command.SkipChars(kBlanks);
  if (!command.AtEnd()) {
    std::string message = "Text after the directory of a cd line :";
    message += text.substr(command.Position());
    message += "\r\n";
    run.ReportErrorOfLineBeingRun(message);
    return false;
  }
  return true;
}

/// `name` taken from the directory `base`: a name that begins with "/" or "\\", or with a drive
/// ("C:"), stands alone.
std::string JoinPath(const std::string& base, const std::string& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return name;
  if (name.size() >= 2 && name[1] == ':') return name;
  if (base.empty() || base.back() == '/' || base.back() == '\\') return base + name;
  return base + "/" + name;
}

/// A --compdb walk: a cd line moves the walk's directory, as it would move vexor's; a line that
/// compiles one source file is recorded with the directory it would run in.
void RecordForWalk(Run& run) {
  std::string_view line = run.CommandText.View();
  if (IsCdLine(line)) {
    if (ReadCdDirectory(run))
      run.Walk->directory = JoinPath(run.Walk->directory, run.WorkText.str());
  } else if (std::optional<CompileCommand> compile = RecogniseCompile(line)) {
    run.Walk->entries.push_back({run.Walk->directory, std::move(*compile)});
  }
}

}  // namespace

void ReportProcessError(Run& run, std::string_view line) {
  std::string report = "Process Error :";
  report += line;
  report += run.LineEnd();
  run.Print(report);
  ++run.ProcessErrorCount;
  if (!run.RunOptions.IgnoreErrors) ++run.ErrorCount;
}

void ExecuteCommand(Run& run) {
  TextBuffer& command = run.CommandText;
  command.Trim();
  const bool holdsNul = FindByte(command.TextPtr(), command.Length(), 0) != nullptr;
  // A command a parallel block starts has its echo written with its output, when it ends.
  const bool starts =
      InParallelBlock(run) && !run.RunOptions.NoExecute && !IsCdLine(command.View()) && !holdsNul;
  std::string echo;
  if (run.RunOptions.Verbose && !starts && !holdsNul) {
    // The usual echo (-v, -n): printed at once from its pieces, with no text composed.
    run.PrintJoined(">", command.View(), run.LineEnd());
  } else if (run.RunOptions.Verbose) {
    const std::string_view lineEnd = run.LineEnd();
    echo.reserve(1 + command.Length() + lineEnd.size());
    echo += '>';
    AppendPrintable(echo, command.View());
    echo += lineEnd;
    if (!starts) run.Print(echo);
  }
  // From here on the line may change any file (a process), or the directory that relative
  // names start from (cd); under -n it stands for a command that would have. No file
  // answer learnt before it may stand after it.
  run.FileTimes.Forget();
  if (run.Walk) return RecordForWalk(run);
  // -n shows every line and runs none, so it checks none of them either.
  if (run.RunOptions.NoExecute) return;
  // The interpreter's command line ends at a zero byte: the process would run less than the
  // line shows.
  if (holdsNul) {
    run.ReportErrorOfLineBeingRun("Command line holds a zero byte\r\n");
    return;
  }
  if (IsCdLine(command.View())) {
    // A directory that cannot be entered fails the line: the lines after it would otherwise
    // run in the wrong directory.
    if (ReadCdDirectory(run) && !run.System.ChangeDirectory(run.WorkText.str()))
      ReportProcessError(run, command.View());
    return;
  }

  CountedString processLine(kProcessLineCapacity);
  processLine.assign(run.ShellPrefix.view());
  processLine.append(" ");
  processLine.append(command.View());
  if (starts) {
    StartInBlock(run, processLine.str(), std::move(echo));
    return;
  }
  ++run.ProcessCount;
  std::uint32_t exitCode = run.System.LaunchProcess(processLine.str());
  // An interrupted command is not a process error: the run ends here, by the interruption.
  std::string_view interruption = run.System.Interruption();
  if (!interruption.empty()) throw Interrupted(std::string(interruption));
  if (exitCode != 0) ReportProcessError(run, processLine.view());
}

}  // namespace vexor
