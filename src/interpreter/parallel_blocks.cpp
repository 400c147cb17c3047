#include "interpreter/parallel_blocks.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "interpreter/command_execution.h"
#include "interpreter/command_records.h"
#include "interpreter/script_lines.h"
#include "support/capacities.h"
#include "support/counted_string.h"
#include "support/fatal.h"

namespace vexor {

namespace {

/// Writes what an ended command left, whole and in one piece per stream: its echo and standard
/// output, its standard error, then its "Process Error :" line when it failed.
void Finish(Run& run, EndedProcess ended) {
  std::optional<RunningCommand> command = run.Running.Take(ended.handle);
  // A command that ended may have changed any file.
  run.FileTimes.Forget();
  if (!command) return;
  // Output that spilled to disk goes out a piece at a time, so writing it needs no more memory
  // than capturing it did; what stayed in memory is one piece, printed with the echo.
  std::string out = std::move(command->echo) + ended.out.TakePiece();
  for (; !out.empty(); out = ended.out.TakePiece())
    run.Print(out);
  OutputSink& errors = run.CommandErrors != nullptr ? *run.CommandErrors : run.Out;
  for (std::string err; !(err = ended.err.TakePiece()).empty();)
    errors.write(err);
  // An interrupted command is not a process error: the run ends by the interruption.
  const bool interrupted = !run.System.Interruption().empty();
  if (ended.exitCode != 0 && !interrupted) ReportProcessError(run, command->processLine);
  if (!command->guarded.name.empty())
    GuardedCommandEnded(run, command->guarded, ended.exitCode != 0, interrupted);
}

/// With an interruption noted, waits for every running command, writes what each printed and
/// ends the run by the interruption.
void EndIfInterrupted(Run& run) {
  std::string_view interruption = run.System.Interruption();
  if (interruption.empty()) return;
  while (std::optional<EndedProcess> ended = run.System.WaitForProcess(true))
    Finish(run, std::move(*ended));
  throw Interrupted(std::string(interruption));
}

/// Hands over the next command to end, waiting for one when `block`; false when there is none.
bool HandOverOne(Run& run, bool block) {
  if (run.Running.empty()) return false;
  std::optional<EndedProcess> ended = run.System.WaitForProcess(block);
  if (!ended) return false;
  Finish(run, std::move(*ended));
  EndIfInterrupted(run);
  return true;
}

}  // namespace

bool InParallelBlock(Run& run) {
  return run.Running.OpenBlocks > 0 && run.Running.JobLimit > 1;
}

void OpenParallelBlock(Run& run) {
  if (!ExpectClose(run, "Expecting '>'\r\n")) return;
  run.ScriptText().NextLine();
  if (run.Running.JobLimit == RunningCommands::kProcessorsUnread)
    run.Running.JobLimit = run.System.LogicalProcessors();
  if (run.Running.OpenBlocks++ == 0 && run.Running.JobLimit > 1)
    run.System.OfferJobs(run.Running.JobLimit);
  ++run.Running.BodyBlocks;
}

void CloseParallelBlock(Run& run) {
  if (!ExpectClose(run, "Expecting '>'\r\n")) return;
  if (run.Running.BodyBlocks == 0) {
    run.ReportScriptError("endparallel without parallel\r\n");
    return;
  }
  run.ScriptText().NextLine();
  --run.Running.BodyBlocks;
  if (--run.Running.OpenBlocks == 0) AwaitAllCommands(run);
}

void StartInBlock(Run& run, const std::string& processLine, std::string echo) {
  // Errors already counted (the line's own expansion) do not keep the line from running; a
  // failure that ends here does.
  const std::uint32_t errors = run.ErrorCount;
  // A command line's own look, just made, stands for the one before its start: only the line's
  // expansion came between.
  if (!std::exchange(run.Running.LookedBeforeStart, false)) {
    CollectEndedCommands(run);
  } else if (!run.Running.empty()) {
    EndIfInterrupted(run);
  }
  while (run.ErrorCount == errors && run.Running.size() >= run.Running.JobLimit)
    HandOverOne(run, true);
  if (run.ErrorCount != errors) return;
  ++run.ProcessCount;
  std::uint64_t handle = run.System.StartProcess(processLine);
  run.Running.Add({handle, processLine, std::move(echo), run.Running.Guarded});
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
  if (run.Running.empty()) return;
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
  if (run.Running.empty()) return;
  std::vector<std::string> names;
  CountedString word(kAwaitedWordCapacity);
  line.MoveToStart();
  while (line.ReadWordInto(&word) != nullptr)
    names.push_back(word.str());
  AwaitFiles(run, names);
}

void AwaitAllCommands(Run& run) {
  while (HandOverOne(run, true)) {
  }
}

std::uint32_t BeginBody(Run& run) {
  std::uint32_t outer = run.Running.BodyBlocks;
  run.Running.BodyBlocks = 0;
  return outer;
}

void EndBody(Run& run, std::uint32_t outer) {
  const std::uint32_t open = run.Running.BodyBlocks;
  run.Running.BodyBlocks = outer;
  if (open == 0) return;
  run.Running.OpenBlocks -= open;
  if (run.Running.OpenBlocks == 0) AwaitAllCommands(run);
  if (run.ErrorCount == 0) run.ReportScriptError(kMissingEndParallel);
}

}  // namespace vexor
