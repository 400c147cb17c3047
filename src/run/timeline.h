#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/host.h"

namespace vexor {

/// The clock of a timeline's events.
inline std::uint64_t TimelineNow(Host& host) {
  return host.ClockMicroseconds();
}

/// One command of a run as its timeline keeps it. Times are microseconds, from the run's start.
struct TimelineCommand {
  std::uint64_t start = 0;
  std::uint64_t duration = 0;
  std::uint32_t slot = 0;        ///< the lane it ran in, from 1
  std::string command;           ///< the command line as it ran
  std::uint32_t scriptLine = 0;  ///< 1-based
  std::string output;            ///< the name of the output its dependency line guards, or empty
  std::optional<std::uint32_t> exitCode;  ///< nullopt: it was still running when the run ended
};

/// What a span of the timeline stands for.
enum class SpanKind { kTarget, kWait };

/// "target" or "wait".
std::string_view SpanKindName(SpanKind kind);

/// A stretch of the run that is not one command: a target call, or a wait for commands.
struct TimelineSpan {
  SpanKind kind = SpanKind::kTarget;
  std::string name;
  std::uint64_t start = 0;
  std::uint64_t duration = 0;
};

/// The run's commands and spans over time, fed with start and end events on one clock of
/// microseconds; a command takes the lowest slot free at its start and frees it at its end.
class Timeline {
 public:
  /// A timeline whose run started at `now`.
  explicit Timeline(std::uint64_t now) : start_(now) {}

  /// Notes the start of the command `id` (unique among the commands running) at `now`.
  void StartCommand(std::uint64_t id, std::uint64_t now, std::string command,
                    std::uint32_t scriptLine, std::string output);
  /// Notes the end of the running command `id` at `now`; an id not running is ignored.
  void EndCommand(std::uint64_t id, std::uint64_t now, std::uint32_t exitCode);
  /// Opens a span at `now`; returns what EndSpan takes.
  std::size_t BeginSpan(SpanKind kind, std::string name, std::uint64_t now);
  /// Closes the span BeginSpan gave.
  void EndSpan(std::size_t span, std::uint64_t now);
  /// Ends the run at `now`: commands and spans still open end there, the commands without an
  /// exit code.
  void Close(std::uint64_t now);

  /// The commands in the order they started.
  const std::vector<TimelineCommand>& Commands() const { return commands_; }
  /// The spans in the order they began.
  const std::vector<TimelineSpan>& Spans() const { return spans_; }
  /// The run's wall time, known once it is closed.
  std::uint64_t WallTime() const { return wallTime_; }

 private:
  std::uint64_t Since(std::uint64_t now) const { return now > start_ ? now - start_ : 0; }

  struct Running {
    std::uint64_t id;
    std::size_t command;
  };
  std::uint64_t start_;
  std::uint64_t wallTime_ = 0;
  std::vector<TimelineCommand> commands_;
  std::vector<TimelineSpan> spans_;
  std::vector<Running> running_;
  std::vector<bool> busySlots_;  ///< by slot - 1
  std::vector<std::size_t> openSpans_;
};

/// How a command is named where there is room for a few words (the run's timeline, the status
/// line): the guarded output's name, else the first four words of the command line.
std::string CommandDescription(std::string_view output, std::string_view command);

}  // namespace vexor
