#include "run/status_display.h"

#include "run/timeline.h"
#include "support/status_line.h"

namespace vexor {

void SettleStatusLine(Run& run) {
  // Asked once: a terminal stays one for the run, and a pipe costs nothing more.
  if (run.Outputs.Answering || run.Out.statusWidth() == 0) return;
  std::optional<std::string> format = run.System.EnvironmentText("VEXOR_STATUS");
  run.Outputs.StatusFormat = format ? std::move(*format) : std::string(kDefaultStatusFormat);
}

std::string StatusDescription(const Run& run, std::string_view output, std::string_view command) {
  if (run.Outputs.StatusFormat.empty()) return {};
  return CommandDescription(output, command);
}

void ShowCommandStatus(Run& run) {
  const RunningCommand* latest = run.Running.Latest();
  if (run.Outputs.StatusFormat.empty() || latest == nullptr) return;
  // Asked at every wait, as the terminal may have been resized.
  const std::size_t width = run.Out.statusWidth();
  if (width == 0) return;
  const std::uint64_t now = run.System.ClockMilliseconds();
  StatusCounts counts;
  counts.started = run.ProcessCount;
  counts.running = static_cast<std::uint32_t>(run.Running.size());
  counts.finished = counts.started - counts.running;
  counts.elapsedMilliseconds = now - run.RunTimer;
  run.Out.showStatus(StatusText(run.Outputs.StatusFormat, counts, latest->description, width));
}

}  // namespace vexor
