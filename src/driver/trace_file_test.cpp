#include "driver/trace_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "kit/sample_timeline.h"

namespace vexor {
namespace {

using nlohmann::json;

/// The events of the trace text whose phase is `ph`.
std::vector<json> Events(const json& trace, const char* ph) {
  std::vector<json> events;
  for (const json& event : trace.at("traceEvents")) {
    if (event.at("ph") == ph) events.push_back(event);
  }
  return events;
}

// Each command is one complete event on its slot's thread, with its real start and duration and
// all the timeline knows of it as arguments; nothing else is on those threads.
TEST(TraceFile, EveryCommandIsOneCompleteEventOnItsSlot) {
  const Timeline timeline = kit::SampleTimeline();
  const std::string text = TraceFileText(timeline);
  const json trace = json::parse(text);
  // One event a line, between the line that opens the list and the one that closes it.
  EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
            trace.at("traceEvents").size() + 2);
  std::vector<json> commands;
  for (const json& event : Events(trace, "X")) {
    EXPECT_EQ(event.at("pid"), kTracePid);
    if (event.at("tid") != kSpanTid) commands.push_back(event);
  }
  ASSERT_EQ(commands.size(), timeline.Commands().size());
  ASSERT_EQ(commands.size(), 25u);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const TimelineCommand& command = timeline.Commands()[i];
    const json& event = commands[i];
    SCOPED_TRACE(command.command);
    EXPECT_EQ(event.at("cat"), "command");
    EXPECT_EQ(event.at("ts"), command.start);
    EXPECT_EQ(event.at("dur"), command.duration);
    EXPECT_EQ(event.at("tid"), command.slot);
    EXPECT_EQ(event.at("name"), CommandDescription(command.output, command.command));
    EXPECT_EQ(event.at("args").at("script line"), command.scriptLine);
    EXPECT_EQ(event.at("args").at("output"), command.output);
    if (i != 5) {
      EXPECT_EQ(event.at("args").at("command"), command.command);
    }
  }
  // A few read off the fixed timeline itself: times from the run's start, in microseconds.
  EXPECT_EQ(commands[0].at("ts"), 1'000);
  EXPECT_EQ(commands[0].at("dur"), 20'000);
  EXPECT_EQ(commands[0].at("name"), "obj/unit0.o");
  EXPECT_EQ(commands[7].at("ts"), 204'000);
  EXPECT_EQ(commands[7].at("dur"), 69'000);
  EXPECT_EQ(commands[7].at("tid"), 4);
  EXPECT_EQ(commands[9].at("args").at("exit code"), 1);
  EXPECT_EQ(commands[8].at("args").at("exit code"), 0);
  EXPECT_TRUE(commands[24].at("args").at("exit code").is_null());
  EXPECT_EQ(commands[24].at("dur"), 200'000);
  // The stray byte is replaced; the markup stays as the command had it.
  EXPECT_EQ(commands[5].at("args").at("command"),
            "echo '</script><script>document.title=\"x\"</script> <!-- a & b' \xEF\xBF\xBD");
  EXPECT_EQ(commands[5].at("name"), "echo '</script><script>document.title=\"x\"</script> <!-- a");
}

TEST(TraceFile, SpansAreOnTheirOwnThreadAndEveryThreadIsNamed) {
  const Timeline timeline = kit::SampleTimeline();
  const json trace = json::parse(TraceFileText(timeline));
  std::string spans;
  for (const json& event : Events(trace, "X")) {
    if (event.at("tid") != kSpanTid) continue;
    spans += event.at("cat").get<std::string>() + " " + event.at("name").get<std::string>() + " " +
             std::to_string(event.at("ts").get<int>()) + "+" +
             std::to_string(event.at("dur").get<int>()) + "\n";
  }
  EXPECT_EQ(spans,
            "target [BUILD] 0+1200000\n"
            "wait wait 5000+40000\n"
            "wait wait 205000+68000\n"
            "wait wait 405000+72000\n"
            "wait wait 605000+61000\n"
            "wait wait 805000+73000\n"
            "wait wait 1005000+54000\n");
  std::map<int, std::string> threads;
  std::string process;
  for (const json& event : Events(trace, "M")) {
    if (event.at("name") == "thread_name") {
      threads[event.at("tid").get<int>()] = event.at("args").at("name").get<std::string>();
    } else if (event.at("name") == "process_name") {
      process = event.at("args").at("name").get<std::string>();
    }
  }
  EXPECT_EQ(process, "vexor");
  EXPECT_EQ(
      threads,
      (std::map<int, std::string>{
          {0, "targets and waits"}, {1, "slot 1"}, {2, "slot 2"}, {3, "slot 3"}, {4, "slot 4"}}));
}

TEST(TraceFile, AnEmptyTimelineIsAValidTrace) {
  Timeline timeline(7);
  timeline.Close(9);
  const json trace = json::parse(TraceFileText(timeline));
  EXPECT_TRUE(Events(trace, "X").empty());
  EXPECT_EQ(Events(trace, "M").size(), 3u);  // the process, the span thread and its order
}

}  // namespace
}  // namespace vexor
