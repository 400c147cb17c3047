#include "interpreter/commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "run/depfile_reading.h"
#include "run/status_display.h"
#include "support/ascii.h"
#include "support/counted_string.h"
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
    const std::string_view rest = text.substr(command.Position());
    std::string message = "Text after the directory of a cd line :";
    message += rest;
    message += "\r\n";
    run.ReportErrorOfLineBeingRun(
        message, "text '" + std::string(rest) + "' after the directory of a cd line");
    return false;
  }
  return true;
}

/// "Process Error :" + `line`; counts a process error, and an error unless -i is given.
void ReportProcessError(Run& run, std::string_view line) {
  std::string report = "Process Error :";
  report += line;
  report += run.LineEnd();
  run.Print(report);
  ++run.ProcessErrorCount;
  if (!run.RunOptions.IgnoreErrors) ++run.ErrorCount;
}

/// `n` with a comma between groups of three digits: "131,071".
std::string Grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, 1, ',');
  return digits;
}

/// Appends the guarded command's end to the command log; a failure to write is a notice. A
/// command that succeeded is recorded with how long it ran since `startedAt` and its output's
/// time after it.
void RecordInLog(Run& run, const GuardedCommand& guarded, bool succeeded, std::uint64_t startedAt) {
  CommandRecord record{succeeded, guarded.key, guarded.command, std::nullopt, std::nullopt};
  // What the depfile the command has just written lists: the next run need not read it.
  std::optional<DepfileRecord> depfile;
  if (succeeded) {
    // A clock that went back gives no negative duration.
    record.durationMilliseconds = std::max(run.System.ClockMilliseconds(), startedAt) - startedAt;
    record.outputTime = run.System.FileTime(guarded.path);
    if (!guarded.depfile.empty())
      depfile = RecordOfDepfile(run.System, guarded.depfile, guarded.key);
  }
  std::string detail;
  if (!run.Dependencies.Log.Append(run.System, std::move(record), std::move(depfile), detail))
    run.Notice("vexor: command log " + run.Dependencies.Log.Path() + ": " + detail);
}

/// The end of a guarded command started at `startedAt`. When it failed or was interrupted and
/// has written its output, the output is dated back (Host::MarkFileOld) with a notice, so that
/// the next run builds it again; with the log on, the command is recorded as succeeded or
/// failed.
void EndGuarded(Run& run, const GuardedCommand& guarded, bool failed, bool interrupted,
                std::uint64_t startedAt) {
  if (!failed) {
    if (run.Dependencies.Log.On()) RecordInLog(run, guarded, true, startedAt);
    return;
  }
  // An output the command wrote is dated back, whether or not it was there before, so that
  // neither dates nor a rerun with -b can take it for a finished one.
  const std::optional<std::uint64_t> after = run.System.FileTime(guarded.path);
  if (after && after != guarded.timeBefore && run.System.MarkFileOld(guarded.path)) {
    run.Notice("vexor: " + guarded.name + ": its command " +
               (interrupted ? "was interrupted" : "failed") +
               "; it is dated back so that the next run builds it again");
  }
  if (run.Dependencies.Log.On()) RecordInLog(run, guarded, false, startedAt);
}

/// The one end of every launched command, waited for or started in a block: writes what the
/// block captured, whole and in one piece per stream (its echo and standard output, its
/// standard error), then its "Process Error :" line when it failed, then ends what it guards.
/// `failed` is the guarded output's verdict; an interrupted command is not a process error, as
/// the run ends by the interruption.
void FinishCommand(Run& run, RunningCommand& command, EndedProcess& ended, bool failed,
                   bool interrupted) {
  if (run.Timeline != nullptr)
    run.Timeline->EndCommand(command.id, TimelineNow(run.System), ended.exitCode);
  // Output that spilled to disk goes out a piece at a time, so writing it needs no more memory
  // than capturing it did; what stayed in memory is one piece, printed with the echo.
  std::string out = std::move(command.echo) + ended.out.TakePiece();
  for (; !out.empty(); out = ended.out.TakePiece())
    run.Print(out);
  OutputSink& errors = run.Outputs.CommandErrors != nullptr ? *run.Outputs.CommandErrors : run.Out;
  for (std::string err; !(err = ended.err.TakePiece()).empty();)
    errors.write(err);
  run.ReportLostOutput(command.processLine, ended);
  if (ended.exitCode != 0 && !interrupted) ReportProcessError(run, command.processLine);
  if (!command.guarded.name.empty())
    EndGuarded(run, command.guarded, failed, interrupted, command.startedAt);
}

/// A command of a block that a wait saw end.
void FinishStarted(Run& run, EndedProcess ended) {
  std::optional<RunningCommand> command = run.Running.Take(ended.id);
  if (!command) return;
  const bool interrupted = !run.System.Interruption().empty();
  FinishCommand(run, *command, ended, ended.exitCode != 0, interrupted);
}

/// With an interruption noted, waits for every running command, writes what each printed and
/// ends the run by the interruption; the queued commands are never started.
void EndIfInterrupted(Run& run) {
  std::string_view interruption = run.System.Interruption();
  if (interruption.empty()) return;
  run.Running.DropQueued();
  while (std::optional<EndedProcess> ended = run.System.WaitForProcess(true))
    FinishStarted(run, std::move(*ended));
  throw Interrupted(std::string(interruption));
}

/// The 1-based script line of the command line being run, for the run's timeline; 0 without one.
std::uint32_t ScriptLineOfCommand(Run& run) {
  return run.Timeline != nullptr ? run.RealLineBeingRun() : 0;
}

/// Notes on the run's timeline, when there is one, the start of `command`.
void NoteStart(Run& run, const RunningCommand& command) {
  if (run.Timeline == nullptr) return;
  // The process line is the shell prefix, a blank and the command's own text.
  const std::string_view text =
      std::string_view(command.processLine).substr(run.ShellPrefix.size() + 1);
  run.Timeline->StartCommand(command.id, TimelineNow(run.System), std::string(text),
                             command.scriptLine, command.guarded.name);
}

/// The one start of a command of a block: counts it.
void StartNow(Run& run, RunningCommand command) {
  ++run.ProcessCount;
  command.startedAt = run.System.ClockMilliseconds();
  command.id = run.System.StartProcess(command.processLine);
  NoteStart(run, command);
  run.Running.Add(std::move(command));
}

/// Finishes a command a wait saw end, and ends the run when it was interrupted; a failure (an
/// error its end counted) starts nothing more: the queued commands are dropped.
void FinishEnded(Run& run, EndedProcess ended) {
  const std::uint32_t errors = run.ErrorCount;
  FinishStarted(run, std::move(ended));
  EndIfInterrupted(run);
  if (run.ErrorCount != errors) run.Running.DropQueued();
}

/// Starts queued commands, the next one first, while a slot is free; before each further start
/// a look for the commands that have ended, so that a failure seen there stops the starts.
void FillSlots(Run& run) {
  while (run.Running.queued() != 0 && run.Running.size() < run.Running.JobLimit) {
    StartNow(run, *run.Running.TakeNextQueued());
    while (std::optional<EndedProcess> ended = run.System.WaitForProcess(false))
      FinishEnded(run, std::move(*ended));
    EndIfInterrupted(run);
  }
}

/// Hands over the next command to end, waiting for one when `block`; false when there is none.
/// A blocking wait first starts queued commands in the free slots (the block has read as far as
/// it can), and shows the status line; the slot an end frees goes to the next queued command.
bool HandOverOne(Run& run, bool block) {
  if (block) FillSlots(run);
  if (run.Running.empty()) return false;
  std::optional<std::size_t> wait;
  if (block && run.Timeline != nullptr)
    wait = run.Timeline->BeginSpan(SpanKind::kWait, "wait", TimelineNow(run.System));
  if (block) ShowCommandStatus(run);
  std::optional<EndedProcess> ended = run.System.WaitForProcess(block);
  if (wait) run.Timeline->EndSpan(*wait, TimelineNow(run.System));
  if (!ended) return false;
  FinishEnded(run, std::move(*ended));
  FillSlots(run);
  return true;
}

/// How long the last run of the command guarding `guarded` took, as the command log knows it.
std::optional<std::uint64_t> LoggedDuration(Run& run, const GuardedCommand& guarded) {
  if (guarded.key.empty() || !run.Dependencies.Log.On()) return std::nullopt;
  const CommandLog::Entry* entry = run.Dependencies.Log.Find(guarded.key);
  if (entry == nullptr || !entry->command) return std::nullopt;
  return entry->command->durationMilliseconds;
}

/// Queues the command of a block, to start at the next wait or when a slot frees, waiting first
/// while the queue is full; nothing is queued once a command has failed meanwhile.
Launch QueueInBlock(Run& run, RunningCommand command, bool looked) {
  // Errors already counted (the line's own expansion) do not keep the line from running; a
  // failure that ends here does.
  const std::uint32_t errors = run.ErrorCount;
  // The caller's look, just made, stands for the one before the line: only its expansion came
  // between.
  if (!looked) {
    CollectEndedCommands(run);
  } else if (!run.Running.empty()) {
    EndIfInterrupted(run);
  }
  while (run.ErrorCount == errors && run.Running.queued() >= RunningCommands::kMaxQueued)
    HandOverOne(run, true);
  if (run.ErrorCount != errors) return Launch::kNone;
  std::optional<std::uint64_t> duration = LoggedDuration(run, command.guarded);
  run.Running.Queue({std::move(command), duration});
  return Launch::kQueued;
}

/// A process line the system would refuse for its length fails before it starts, as a command
/// that cannot start does, with one line on standard error that names its script line, its
/// length and the limit; false when it passes every limit.
bool RefusedForLength(Run& run, const std::string& processLine, const GuardedCommand* guarded) {
  const std::optional<platform::CommandLength> past = run.System.CommandLineTooLong(processLine);
  if (!past) return false;
  const std::uint32_t line = run.RealLineBeingRun();
  run.Notice("vexor: " + past->measured + " of script line " + std::to_string(line) + " is " +
             Grouped(past->length) + " " + past->unit + "; the limit for " + past->limitOf +
             " is " + Grouped(past->limit) + " " + past->unit);
  ++run.ProcessCount;
  ReportProcessError(run, processLine);
  if (guarded != nullptr) EndGuarded(run, *guarded, true, false, run.System.ClockMilliseconds());
  return true;
}

/// Launches `processLine` and waits for it.
Launch LaunchAndWait(Run& run, std::string processLine, const GuardedCommand* guarded) {
  // The id of a command waited for, which no command of a block has.
  constexpr std::uint64_t kWaitedFor = ~std::uint64_t{0};
  ++run.ProcessCount;
  RunningCommand command{kWaitedFor,
                         std::move(processLine),
                         {},
                         guarded ? *guarded : GuardedCommand{},
                         {},
                         ScriptLineOfCommand(run),
                         run.System.ClockMilliseconds()};
  NoteStart(run, command);
  EndedProcess ended{kWaitedFor, run.System.LaunchProcess(command.processLine), {}, {}};
  const std::string interruption(run.System.Interruption());
  const bool interrupted = !interruption.empty();
  // A command waited for when the run was interrupted did not run to its own end.
  const bool failed = ended.exitCode != 0 || interrupted;
  FinishCommand(run, command, ended, failed, interrupted);
  if (interrupted) throw Interrupted(interruption);
  return failed ? Launch::kFailed : Launch::kSucceeded;
}

}  // namespace

Launch RunCommand(Run& run, const GuardedCommand* guarded, bool looked) {
  TextBuffer& command = run.CommandText;
  command.Trim();
  const bool holdsNul = FindByte(command.TextPtr(), command.Length(), 0) != nullptr;
  // A command a parallel block starts has its echo written with its output, when it ends.
  const bool starts =
      run.Running.InBlock() && !run.RunOptions.NoExecute && !IsCdLine(command.View()) && !holdsNul;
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
  // -n shows every line and runs none, so it checks none of them either. The line shown stands
  // for a command that would have changed files: no file answer learnt before it may stand
  // after it. (A line that runs changes them through the host, whose cache forgets by itself.)
  if (run.RunOptions.NoExecute) {
    run.Dependencies.FileTimes.Forget();
    return Launch::kNone;
  }
  // The interpreter's command line ends at a zero byte: the process would run less than the
  // line shows.
  if (holdsNul) {
    run.ReportErrorOfLineBeingRun("Command line holds a zero byte\r\n",
                                  "command line holds a zero byte");
    return Launch::kNone;
  }
  if (IsCdLine(command.View())) {
    // A directory that cannot be entered fails the line: the lines after it would otherwise
    // run in the wrong directory. The queued commands start first, in the directory they were
    // written for.
    StartQueuedCommands(run);
    if (ReadCdDirectory(run) && !run.System.ChangeDirectory(run.WorkText.str()))
      ReportProcessError(run, command.View());
    return Launch::kNone;
  }

  CountedString processLine;
  processLine.assign(run.ShellPrefix.view());
  processLine.append(" ");
  processLine.append(command.View());
  if (RefusedForLength(run, processLine.str(), guarded)) return Launch::kFailed;
  if (starts) {
    std::string description =
        StatusDescription(run, guarded ? std::string_view(guarded->name) : "", command.View());
    return QueueInBlock(
        run,
        {0, processLine.str(), std::move(echo), guarded ? *guarded : GuardedCommand{},
         std::move(description), ScriptLineOfCommand(run)},
        looked);
  }
  return LaunchAndWait(run, processLine.str(), guarded);
}

Launch RunGuardedCommand(Run& run, const std::string& output, const std::string& depfile) {
  if (run.RunOptions.NoExecute || output.empty()) return RunCommand(run);
  run.CommandText.Trim();
  std::string path = run.System.AbsolutePath(output);
  std::string key = OutputKey(path, run.System.WindowsNames());
  const GuardedCommand guarded{output,
                               std::move(path),
                               std::move(key),
                               run.System.FileTime(output),
                               std::string(run.CommandText.View()),
                               depfile.empty() ? std::string() : run.System.AbsolutePath(depfile)};
  return RunCommand(run, &guarded);
}

void CollectEndedCommands(Run& run) {
  while (HandOverOne(run, false)) {
  }
  if (!run.Running.empty()) EndIfInterrupted(run);
}

std::string OutputKeyOf(Run& run, const std::string& name) {
  return OutputKey(run.System.AbsolutePath(name), run.System.WindowsNames());
}

void AwaitFiles(Run& run, const std::vector<std::string>& names) {
  if (run.Running.idle()) return;
  // A name whose last part ends no running output's key cannot name one: most words of a
  // dependency line are left there, without making their full path.
  const bool windowsNames = run.System.WindowsNames();
  std::vector<std::string> keys;
  for (const std::string& name : names) {
    std::string_view last = LastPart(name, windowsNames);
    if (last.empty() || run.Running.MayProduce(last, windowsNames))
      keys.push_back(OutputKeyOf(run, name));
  }
  auto busy = [&run, &keys] {
    return std::any_of(keys.begin(), keys.end(),
                       [&run](const std::string& key) { return run.Running.Produces(key); });
  };
  while (busy() && HandOverOne(run, true)) {
  }
}

void AwaitWordsOf(Run& run, TextBuffer& line) {
  if (run.Running.idle()) return;
  std::vector<std::string> names;
  CountedString word;
  line.MoveToStart();
  while (line.ReadWordInto(&word) != nullptr)
    names.push_back(word.str());
  AwaitFiles(run, names);
}

void StartQueuedCommands(Run& run) {
  FillSlots(run);
  while (run.Running.queued() != 0 && HandOverOne(run, true)) {
  }
}

void AwaitAllCommands(Run& run) {
  while (HandOverOne(run, true)) {
  }
}

}  // namespace vexor
