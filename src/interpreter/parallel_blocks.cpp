#include "interpreter/parallel_blocks.h"

#include <vector>

#include "interpreter/commands.h"
#include "interpreter/script_lines.h"

namespace vexor {

void OpenParallelBlock(Run& run) {
  const std::uint32_t opening = run.WordStartBefore();
  if (!ExpectClose(run, "Expecting '>'\r\n")) return;
  run.Running.BlockOpenings.push_back(opening);
  run.ScriptText().NextLine();
  if (run.Running.JobLimit == RunningCommands::kProcessorsUnread)
    run.Running.JobLimit = run.System.LogicalProcessors();
  // A walk that starts nothing (-n, --compdb) needs no jobserver. As make's children do, one
  // that cannot be used means one job at a time, said once: the limit stays 1 from then on.
  if (run.Running.OpenBlocks++ == 0 && run.Running.JobLimit > 1 && !run.RunOptions.NoExecute) {
    std::string unusable = run.System.OfferJobs(run.Running.JobLimit);
    if (!unusable.empty()) {
      run.Notice("vexor: warning: jobserver unavailable: using -p:1. " + unusable);
      run.Running.JobLimit = 1;
    }
  }
  ++run.Running.BodyBlocks;
}

void CloseParallelBlock(Run& run) {
  const std::uint32_t at = run.WordStartBefore();
  if (!ExpectClose(run, "Expecting '>'\r\n")) return;
  if (run.Running.BodyBlocks == 0) {
    run.ReportScriptError("endparallel without parallel\r\n", at,
                          "'endparallel' without '<<parallel>>'");
    return;
  }
  run.ScriptText().NextLine();
  --run.Running.BodyBlocks;
  run.Running.BlockOpenings.pop_back();
  if (--run.Running.OpenBlocks == 0) AwaitAllCommands(run);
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
  std::vector<std::uint32_t>& openings = run.Running.BlockOpenings;
  // The outermost block this body left open.
  const std::uint32_t opening = openings[openings.size() - open];
  openings.resize(openings.size() - open);
  if (run.Running.OpenBlocks == 0) AwaitAllCommands(run);
  if (run.ErrorCount == 0)
    run.ReportScriptError(kMissingEndParallel, opening, "'parallel' without '<<endparallel>>'");
}

}  // namespace vexor
