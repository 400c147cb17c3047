/*
 * Drives a Timeline with hand-written event times, so that slots, durations and exit codes come
 * out exact without a clock or a process. Commands are started and ended by id, spans by the
 * handle BeginSpan returns, and Close comes before the results are read. A separate table checks
 * the text that describes a command.
 */
#include "run/timeline.h"

#include <gtest/gtest.h>

#include <string>

namespace vexor {
namespace {

/// The commands as "command slot start+duration exit", one a line; exit "-" while unknown.
std::string Rendering(const Timeline& timeline) {
  std::string text;
  for (const TimelineCommand& command : timeline.Commands()) {
    text += command.command + " " + std::to_string(command.slot) + " " +
            std::to_string(command.start) + "+" + std::to_string(command.duration) + " " +
            (command.exitCode ? std::to_string(*command.exitCode) : "-") + "\n";
  }
  return text;
}

TEST(Timeline, ACommandTakesTheLowestFreeSlotAndFreesItAtItsEnd) {
  Timeline timeline(1000);
  timeline.StartCommand(7, 1000, "a", 1, "");
  timeline.StartCommand(8, 1010, "b", 2, "");
  timeline.StartCommand(9, 1020, "c", 3, "");
  timeline.EndCommand(8, 1050, 0);  // slot 2 is free again
  timeline.StartCommand(10, 1060, "d", 4, "");
  timeline.StartCommand(11, 1070, "e", 5, "");
  timeline.EndCommand(7, 1100, 2);  // slot 1
  timeline.EndCommand(10, 1110, 0);
  // Slots 1 and 2 are both free here, 3 and 4 still held: the lowest wins, not the one freed last.
  timeline.StartCommand(12, 1120, "f", 6, "");
  timeline.EndCommand(9, 1130, 0);
  timeline.EndCommand(11, 1140, 1);
  timeline.EndCommand(12, 1150, 0);
  timeline.StartCommand(13, 1160, "g", 7, "");  // all free: slot 1
  timeline.EndCommand(13, 1170, 0);
  timeline.Close(1200);
  // Rows stand in start order, with starts counted from the constructor's 1000: c runs from 1020
  // to 1130, hence 20+110.
  EXPECT_EQ(Rendering(timeline),
            "a 1 0+100 2\n"
            "b 2 10+40 0\n"
            "c 3 20+110 0\n"
            "d 2 60+50 0\n"
            "e 4 70+70 1\n"
            "f 1 120+30 0\n"
            "g 1 160+10 0\n");
  // Measured to the Close, 1200 - 1000, not to the last command's end at 1170.
  EXPECT_EQ(timeline.WallTime(), 200u);
}

TEST(Timeline, TheRunsEndClosesWhatIsStillOpen) {
  Timeline timeline(0);
  std::size_t target = timeline.BeginSpan(SpanKind::kTarget, "[BUILD]", 0);
  timeline.StartCommand(1, 5, "cc -c a.c", 3, "a.o");
  std::size_t wait = timeline.BeginSpan(SpanKind::kWait, "wait", 10);
  timeline.StartCommand(2, 12, "cc -c b.c", 4, "b.o");
  timeline.EndCommand(1, 30, 0);
  timeline.EndSpan(wait, 30);
  timeline.EndCommand(3, 35, 0);  // never started: ignored
  timeline.EndSpan(wait, 40);     // closed already: ignored
  timeline.Close(50);             // an interruption, say: b and the target are still open
  timeline.EndSpan(target, 60);   // after the close: ignored
  // The close gives b an end, 50 - 12 = 38, but no exit code.
  EXPECT_EQ(Rendering(timeline),
            "cc -c a.c 1 5+25 0\n"
            "cc -c b.c 2 12+38 -\n");
  // An assertion, since the lines below index both spans.
  ASSERT_EQ(timeline.Spans().size(), 2u);
  EXPECT_EQ(timeline.Spans()[0].name, "[BUILD]");
  // Would be 60 had the late EndSpan counted.
  EXPECT_EQ(timeline.Spans()[0].duration, 50u);
  EXPECT_EQ(timeline.Spans()[1].kind, SpanKind::kWait);
  EXPECT_EQ(timeline.Spans()[1].start, 10u);
  // 30 - 10; the second EndSpan would have made it 30.
  EXPECT_EQ(timeline.Spans()[1].duration, 20u);
  EXPECT_EQ(timeline.Commands()[1].output, "b.o");
  EXPECT_EQ(timeline.Commands()[1].scriptLine, 4u);
}

TEST(CommandDescription, TheOutputElseTheFirstWords) {
  // Without an output, the six-word gcc line is cut to four words, and runs of blanks and tabs
  // become one space.
  struct {
    const char* output;
    const char* command;
    const char* description;
  } cases[] = {
      {"obj/lvm.o", "gcc -O2 -c lvm.c -o obj/lvm.o", "obj/lvm.o"},
      {"", "gcc -O2 -c lvm.c -o obj/lvm.o", "gcc -O2 -c lvm.c"},
      {"", "  echo \t done ", "echo done"},
      {"", "true", "true"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(CommandDescription(c.output, c.command), c.description);
  }
}

}  // namespace
}  // namespace vexor
