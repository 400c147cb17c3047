/*
 * Turns start and end events into records timed in microseconds from the run's start. A record is
 * appended with duration 0 when it starts, and running_ or openSpans_ holds its index until the
 * end event fills the duration in; Close does so for what is still open. Records are never
 * removed, so those indices stay valid.
 */
#include "run/timeline.h"

#include <algorithm>

#include "support/ascii.h"

namespace vexor {

void Timeline::StartCommand(std::uint64_t id, std::uint64_t now, std::string command,
                            std::uint32_t scriptLine, std::string output) {
  // The first free slot is reused before a new one is added: with slots 1 and 2 busy, the end of
  // slot 1's command gives slot 1 to the next.
  auto free = std::find(busySlots_.begin(), busySlots_.end(), false);
  const std::size_t slot = static_cast<std::size_t>(free - busySlots_.begin());
  if (free == busySlots_.end()) {
    busySlots_.push_back(true);
  } else {
    *free = true;
  }
  // The index is taken before the push below, so it is that of the new record.
  running_.push_back({id, commands_.size()});
  commands_.push_back({Since(now), 0, static_cast<std::uint32_t>(slot + 1), std::move(command),
                       scriptLine, std::move(output), std::nullopt});
}

void Timeline::EndCommand(std::uint64_t id, std::uint64_t now, std::uint32_t exitCode) {
  auto it = std::find_if(running_.begin(), running_.end(),
                         [id](const Running& running) { return running.id == id; });
  if (it == running_.end()) return;
  TimelineCommand& command = commands_[it->command];
  // The min keeps the unsigned subtraction from wrapping: a start of 500 and an end of 400 give 0.
  command.duration = Since(now) - std::min(Since(now), command.start);
  command.exitCode = exitCode;
  busySlots_[command.slot - 1] = false;
  running_.erase(it);
}

std::size_t Timeline::BeginSpan(SpanKind kind, std::string name, std::uint64_t now) {
  spans_.push_back({kind, std::move(name), Since(now), 0});
  openSpans_.push_back(spans_.size() - 1);
  return spans_.size() - 1;
}

void Timeline::EndSpan(std::size_t span, std::uint64_t now) {
  auto it = std::find(openSpans_.begin(), openSpans_.end(), span);
  // A span already closed keeps its first duration.
  if (it == openSpans_.end()) return;
  spans_[span].duration = Since(now) - std::min(Since(now), spans_[span].start);
  openSpans_.erase(it);
}

void Timeline::Close(std::uint64_t now) {
  wallTime_ = Since(now);
  // exitCode is left unset, which marks these commands as unfinished.
  for (const Running& running : running_) {
    TimelineCommand& command = commands_[running.command];
    command.duration = wallTime_ - std::min(wallTime_, command.start);
    busySlots_[command.slot - 1] = false;
  }
  running_.clear();
  for (std::size_t span : openSpans_) {
    spans_[span].duration = wallTime_ - std::min(wallTime_, spans_[span].start);
  }
  openSpans_.clear();
}

std::string_view SpanKindName(SpanKind kind) {
  return kind == SpanKind::kTarget ? "target" : "wait";
}

std::string CommandDescription(std::string_view output, std::string_view command) {
  if (!output.empty()) return std::string(output);
  // Enough words for "cc -c file.c" or "ar rcs lib.a": the program and what it is given first.
  constexpr int kWords = 4;
  std::string words;
  std::size_t pos = 0;
  for (int word = 0; word < kWords; ++word) {
    pos = command.find_first_not_of(kSpaceTab, pos);
    if (pos == std::string_view::npos) break;
    // The last word has no blank after it, so npos is cut to the length. Runs of blanks become one
    // space: "cc  -c a.c -o a.o" gives "cc -c a.c -o".
    std::size_t end = std::min(command.find_first_of(kSpaceTab, pos), command.size());
    if (!words.empty()) words += ' ';
    words.append(command.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

}  // namespace vexor
