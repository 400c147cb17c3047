#include "driver/trace_file.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace vexor {

namespace {

using Json = nlohmann::ordered_json;

/// A metadata event naming the process or one of its threads.
Json NameEvent(const char* what, int tid, const std::string& name) {
  return {
      {"name", what}, {"ph", "M"}, {"pid", kTracePid}, {"tid", tid}, {"args", {{"name", name}}}};
}

/// A metadata event giving the order of a thread among the others.
Json SortEvent(int tid) {
  return {{"name", "thread_sort_index"},
          {"ph", "M"},
          {"pid", kTracePid},
          {"tid", tid},
          {"args", {{"sort_index", tid}}}};
}

}  // namespace

std::string TraceFileText(const Timeline& timeline) {
  Json events = Json::array();
  events.push_back(NameEvent("process_name", kSpanTid, "vexor"));
  events.push_back(NameEvent("thread_name", kSpanTid, "targets and waits"));
  events.push_back(SortEvent(kSpanTid));
  std::uint32_t slots = 0;
  for (const TimelineCommand& command : timeline.Commands())
    slots = std::max(slots, command.slot);
  for (std::uint32_t slot = 1; slot <= slots; ++slot) {
    const int tid = static_cast<int>(slot);
    events.push_back(NameEvent("thread_name", tid, "slot " + std::to_string(slot)));
    events.push_back(SortEvent(tid));
  }
  for (const TimelineSpan& span : timeline.Spans()) {
    events.push_back({{"name", span.name},
                      {"cat", SpanKindName(span.kind)},
                      {"ph", "X"},
                      {"ts", span.start},
                      {"dur", span.duration},
                      {"pid", kTracePid},
                      {"tid", kSpanTid}});
  }
  for (const TimelineCommand& command : timeline.Commands()) {
    Json exitCode = command.exitCode ? Json(*command.exitCode) : Json(nullptr);
    events.push_back({{"name", CommandDescription(command.output, command.command)},
                      {"cat", "command"},
                      {"ph", "X"},
                      {"ts", command.start},
                      {"dur", command.duration},
                      {"pid", kTracePid},
                      {"tid", command.slot},
                      {"args",
                       {{"command", command.command},
                        {"script line", command.scriptLine},
                        {"output", command.output},
                        {"exit code", exitCode}}}});
  }
  // One event a line: a large trace stays readable and can be searched line by line. Command
  // lines are bytes on POSIX; JSON text is UTF-8, so a stray byte must not end the run.
  std::string text = "{\"displayTimeUnit\": \"ms\", \"traceEvents\": [\n";
  for (std::size_t i = 0; i < events.size(); ++i) {
    text += events[i].dump(-1, ' ', false, Json::error_handler_t::replace);
    text += i + 1 < events.size() ? ",\n" : "\n";
  }
  text += "]}\n";
  return text;
}

}  // namespace vexor
