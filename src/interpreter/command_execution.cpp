#include "interpreter/command_execution.h"

#include <string>

namespace vexor {

namespace {

/// Capacity of the command line handed to the interpreter; longer is fatal.
constexpr std::size_t kProcessLineCapacity = 1024;

bool IsCdLine(std::string_view text) {
  return text.size() >= 3 && (text[0] == 'c' || text[0] == 'C') &&
         (text[1] == 'd' || text[1] == 'D') && text[2] == ' ';
}

void ReportProcessError(Run& run, std::string_view line) {
  std::string report = "Process Error :";
  report += line;
  report += "\r\n";
  run.Print(report);
  ++run.ProcessErrorCount;
  if (!run.RunOptions.IgnoreErrors) ++run.ErrorCount;
}

}  // namespace

void ExecuteCommand(Run& run, TextBuffer& CommandText) {
  CommandText.Trim();
  if (run.RunOptions.Verbose) {
    run.Print(">");
    CommandText.Print(run.Out);
    run.Print("\r\n");
  }
  // From here on the line may change any file (a process), or the directory that relative
  // names start from (cd); under -n it stands for a command that would have. No file
  // answer learnt before it may stand after it.
  run.FileTimes.Forget();
  if (run.RunOptions.NoExecute) return;

  if (IsCdLine(CommandText.View())) {
    CommandText.MoveToStart();
    CommandText.Advance(3);
    CommandText.SkipChars(kBlanks);
    CommandText.ReadWordInto(&run.WorkText);
    // A directory that cannot be entered fails the line: the lines after it would otherwise
    // run in the wrong directory.
    if (!run.System.ChangeDirectory(run.WorkText.str()))
      ReportProcessError(run, CommandText.View());
    return;
  }

  ++run.ProcessCount;
  CountedString processLine(kProcessLineCapacity);
  processLine.assign(run.ShellPrefix.view());
  processLine.append(" ");
  processLine.append(CommandText.View());
  if (run.System.LaunchProcess(processLine.str()) != 0) ReportProcessError(run, processLine.view());
}

}  // namespace vexor
