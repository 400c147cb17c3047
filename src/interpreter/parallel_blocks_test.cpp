#include "interpreter/parallel_blocks.h"

#include <gtest/gtest.h>

#include "interpreter/target_interpreter.h"
#include "kit/run_fixture.h"
#include "run/running_commands.h"
#include "support/fatal.h"

namespace vexor {
namespace {

/// A run of a body with the fake host's commands running side by side; `trace` shows each end
/// with the number of commands started by then.
struct Block : kit::RunFixture {
  explicit Block(std::size_t jobs = 2) {
    run.ShellPrefix.assign("sh /c ");
    run.Running.JobLimit = jobs;
    run.Outputs.CommandErrors = &err;
    host.onEnd = [this](const std::string& line) {
      trace += line.substr(7) + " ends, " + std::to_string(host.launched.size()) + " started\n";
      if (onEnd) onEnd(line.substr(7));
    };
  }
  const std::string& Body(std::string_view script) {
    LoadScript(script);
    RunLines(run);
    return trace;
  }
  /// Turns the command log on, knowing for each output named how long its command last took
  /// (nullopt: a record without a duration, as an older log holds).
  void LogDurations(
      std::initializer_list<std::pair<std::string, std::optional<std::uint64_t>>> records) {
    ASSERT_EQ(run.Dependencies.Log.Open(host, "/work/log", false), CommandLog::OpenResult::kOpened);
    for (const auto& [name, duration] : records) {
      std::string detail;
      CommandRecord record{.output = OutputKey(host.Resolve(name), false),
                           .command = "cc " + name,
                           .durationMilliseconds = duration};
      ASSERT_TRUE(run.Dependencies.Log.Append(host, record, std::nullopt, detail)) << detail;
    }
  }
  /// The commands as started, without the shell before them.
  std::vector<std::string> Started() const {
    std::vector<std::string> started;
    for (const std::string& line : host.launched)
      started.push_back(line.substr(7));
    return started;
  }
  CaptureSink err;
  std::string trace;
  std::function<void(const std::string&)> onEnd;  ///< the command's text, after the shell
};

constexpr std::string_view kThree = "<< parallel >>\r\na\r\nb\r\nc\r\n<< endparallel >>\r\nd\r\n";

TEST(ParallelBlock, StartsUpToTheJobLimitAndWaitsAtItsEnd) {
  Block b(2);
  b.host.durations = {5, 1, 1, 1};
  EXPECT_EQ(b.Body(kThree),
            "b ends, 2 started\n"
            "c ends, 3 started\n"
            "a ends, 3 started\n"
            "d ends, 4 started\n");
  EXPECT_EQ(b.run.ProcessCount, 4u);
  EXPECT_TRUE(b.run.Running.empty());
}

TEST(ParallelBlock, ALimitOfOneIsNoBlock) {
  Block b(1);
  b.host.durations = {5, 1, 1, 1};
  EXPECT_EQ(b.Body(kThree),
            "a ends, 1 started\nb ends, 2 started\nc ends, 3 started\nd ends, 4 started\n");
}

// Under a jobserver that cannot be used the run says so once, at its first block, and runs
// one command at a time there and in every later block; with -p:1, and in a walk that starts
// nothing, it has nothing to say.
TEST(ParallelBlock, AJobserverThatCannotBeUsedMeansOneCommandAtATime) {
  constexpr const char* kOneAtATime =
      "a ends, 1 started\nb ends, 2 started\nc ends, 3 started\nd ends, 4 started\n"
      "e ends, 5 started\nf ends, 6 started\n";
  struct {
    const char* name;
    std::size_t jobs;
    bool noExecute;
    const char* trace;
    const char* notice;
  } cases[] = {
      {"-p:4", 4, false, kOneAtATime,
       "vexor: warning: jobserver unavailable: using -p:1. --jobserver-auth=3,4: descriptor 3 is "
       "not open"},
      {"-p:1", 1, false, kOneAtATime, ""},
      {"-n", 4, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(c.jobs);
    CaptureSink notices;
    b.run.Outputs.Notices = &notices;
    b.run.RunOptions.NoExecute = c.noExecute;
    b.host.unusableJobserver = "--jobserver-auth=3,4: descriptor 3 is not open";
    b.host.durations = {5, 1, 1, 1, 5, 1};
    EXPECT_EQ(b.Body(std::string(kThree) + "<< parallel >>\r\ne\r\nf\r\n<< endparallel >>\r\n"),
              c.trace);
    EXPECT_EQ(notices.text, c.notice);
  }
}

// Ended commands are collected before every line: a failure stops the block there, the running
// commands are waited for, and the target stops.
TEST(ParallelBlock, AFailureStopsFurtherStarts) {
  Block b(3);
  b.host.durations = {5, 0};
  b.host.exitCodes = {0, 1};
  b.host.outputs = {"a says\n", "b says\n"};
  EXPECT_EQ(b.Body(kThree), "b ends, 2 started\na ends, 2 started\n");
  EXPECT_EQ(b.out.text, "b says\nProcess Error :sh /c  b\r\na says\n");
  EXPECT_EQ(b.run.ErrorCount, 1u);
  EXPECT_EQ(b.run.ProcessCount, 2u);
  EXPECT_EQ(b.run.ProcessErrorCount, 1u);
}

TEST(ParallelBlock, WithIgnoreErrorsTheBlockGoesOn) {
  Block b(3);
  b.run.RunOptions.IgnoreErrors = true;
  b.host.durations = {5, 0};
  b.host.exitCodes = {0, 1};
  b.Body(kThree);
  EXPECT_EQ(b.host.launched.size(), 4u);
  EXPECT_EQ(b.run.ErrorCount, 0u);
  EXPECT_EQ(b.run.ProcessErrorCount, 1u);
}

// Each command's echo and output come whole when it ends; its standard error goes apart.
TEST(ParallelBlock, OutputsComeWholeWithTheirEcho) {
  Block b(2);
  b.run.RunOptions.Verbose = true;
  b.host.durations = {2, 1};
  b.host.outputs = {"A1\nA2\n", "B\n"};
  b.host.errorOutputs = {"a err\n", ""};
  b.Body("<< parallel >>\r\na\r\nb\r\n<< endparallel >>\r\n");
  EXPECT_EQ(b.out.text, ">b\r\nB\n>a\r\nA1\nA2\n");
  EXPECT_EQ(b.err.text, "a err\n");
}

TEST(ParallelBlock, NoExecuteShowsTheLinesAndStartsNothing) {
  Block b(2);
  b.run.RunOptions.NoExecute = b.run.RunOptions.Verbose = true;
  b.Body(kThree);
  EXPECT_EQ(b.out.text, ">a\r\n>b\r\n>c\r\n>d\r\n");
  EXPECT_TRUE(b.host.launched.empty());
}

// The link's dependency line names an object a running compile writes, spelled another way:
// the line waits for that compile, and only for it.
TEST(ParallelBlock, ADependencyLineWaitsForTheCommandThatWritesItsFile) {
  Block b(4);
  b.host.Put("a.c", "");
  b.host.Put("b.c", "");
  b.host.directories.insert("/work/obj");
  b.host.durations = {1, 3, 5, 1};
  b.onEnd = [&b](const std::string& command) {
    if (command.rfind("cc ", 0) == 0) b.host.Put(command.substr(3), "");
  };
  b.Body(
      "<< parallel >>\r\n"
      "@obj/a.o a.c\r\ncc obj/a.o\r\n"
      "@obj/b.o b.c\r\ncc obj/b.o\r\n"
      "echo slow\r\n"
      "@app ./obj//a.o\r\nlink\r\n"
      "<< endparallel >>\r\n");
  EXPECT_EQ(b.trace,
            "cc obj/a.o ends, 3 started\n"
            "link ends, 4 started\n"
            "cc obj/b.o ends, 4 started\n"
            "echo slow ends, 4 started\n");
}

// "fast" writes out.txt, "slow" nothing; then a line asks about files, and "last" starts.
TEST(ParallelBlock, FileQuestionsWait) {
  constexpr const char* kWaitsForFast =
      "fast ends, 2 started\nlast ends, 3 started\nslow ends, 3 started\n";
  constexpr const char* kWaitsForAll =
      "fast ends, 2 started\nslow ends, 2 started\nlast ends, 3 started\n";
  struct {
    const char* name;
    const char* line;
    const char* trace;
  } cases[] = {
      {"exists waits for the command writing the file", "<< if exists out.txt >>\r\n<< endif >>",
       kWaitsForFast},
      {"exists of the file spelled another way waits",
       "<< if exists sub/../out.txt/. >>\r\n<< endif >>", kWaitsForFast},
      {"exists of another file does not wait", "<< if exists other.txt >>\r\n<< endif >>",
       "fast ends, 3 started\nlast ends, 3 started\nslow ends, 3 started\n"},
      {"a dependency line waits for its output too", "@out.txt\r\nnever", kWaitsForFast},
      {"createfile waits for all", "<< createfile: gen.txt >>", kWaitsForAll},
      {"deletefiles waits for all", "<< deletefiles >>", kWaitsForAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(4);
    b.host.durations = {1, 5};
    b.onEnd = [&b](const std::string& command) {
      if (command == "fast") b.host.Put("out.txt", "");
    };
    std::string script = "<< parallel >>\r\n@out.txt\r\nfast\r\nslow\r\n";
    script += c.line;
    script += "\r\nlast\r\n<< endparallel >>\r\n[gen.txt]\r\ntext\r\n";
    EXPECT_EQ(b.Body(script), c.trace);
  }
}

// A target called in a block does not wait at its own end: both libraries build side by side.
TEST(ParallelBlock, CalledTargetsRunSideBySide) {
  Block b(4);
  b.host.durations = {2, 1};
  EXPECT_EQ(b.Body("<< parallel >>\r\n#lib1\r\n#lib2\r\n<< endparallel >>\r\nlink\r\n"
                   "[lib1]\r\ncc 1\r\n[lib2]\r\ncc 2\r\n"),
            "cc 2 ends, 2 started\ncc 1 ends, 2 started\nlink ends, 3 started\n");
}

TEST(ParallelBlock, ScriptErrors) {
  struct {
    const char* name;
    const char* script;
    const char* out;
  } cases[] = {
      {"end of the script with a block open", "<< parallel >>\r\na\r\n",
       "Script Error at line:3\r\n\tMissing '<<endparallel>>'\r\n"},
      {"next section with a block open", "<< parallel >>\r\na\r\n[next]\r\nb\r\n",
       "Script Error at line:3\r\n\tMissing '<<endparallel>>'\r\n"},
      {"endfor with a block open",
       "<< macro: L = x y >>\r\n<< foreach: L >>\r\n<< parallel >>\r\na\r\n<< endfor >>\r\n",
       "Script Error at line:6\r\n\tMissing '<<endparallel>>'\r\n"},
      {"endparallel without parallel", "a\r\n<< endparallel >>\r\nb\r\n",
       "Script Error at line:2\r\n\tendparallel without parallel\r\n"},
      {"a called target cannot close its caller's block",
       "<< parallel >>\r\n#t\r\n<< endparallel >>\r\n[t]\r\n<< endparallel >>\r\n",
       "Script Error at line:5\r\n\tendparallel without parallel\r\n"},
      {"parallel not closed", "<< parallel\r\na\r\n",
       "Script Error at line:2\r\n\tExpecting '>'\r\n"},
      {"endparallel not closed", "<< parallel >>\r\n<< endparallel x\r\n",
       "Script Error at line:2\r\n\tExpecting '>'\r\n"},
      {"a block inside a block adds nothing",
       "<parallel>\r\n<< PARALLEL >>\r\na\r\n<< endparallel >>\r\nb\r\n<<endparallel>>\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(2);
    b.Body(c.script);
    EXPECT_EQ(b.out.text, c.out);
    EXPECT_TRUE(b.run.Running.empty());
    EXPECT_EQ(b.run.Running.OpenBlocks, 0u);
  }
}

// An interruption noted while commands run: every running command is waited for and shows its
// output, nothing more starts, and the run ends by the interruption.
TEST(ParallelBlock, AnInterruptionWaitsForTheRunningCommandsAndEndsTheRun) {
  Block b(4);
  b.host.interruptAtLaunch = 2;
  b.host.durations = {3, 1};
  b.host.outputs = {"a\n", "b\n"};
  b.host.exitCodes = {130, 130};
  EXPECT_THROW(b.Body("<< parallel >>\r\na\r\nb\r\nc\r\nd\r\n<< endparallel >>\r\n"), Interrupted);
  EXPECT_EQ(b.host.launched, (std::vector<std::string>{"sh /c  a", "sh /c  b"}));
  EXPECT_EQ(b.out.text, "b\na\n");
  EXPECT_TRUE(b.run.Running.empty());
}

// While both slots are busy the block reads on: the compiles wait in a queue, and each slot that
// frees goes to the one whose last run took longest; one the log knows no duration of (a plain
// command, a new output, an older record) goes first, and script order decides among equals.
// -n shows the lines in script order and starts nothing.
TEST(ParallelBlock, TheQueuedCommandWithTheLongestLoggedDurationStartsFirst) {
  constexpr std::string_view kCompiles =
      "<< parallel >>\r\nfirst\r\nsecond\r\n"
      "@c.o\r\ncc c.o\r\n@d.o\r\ncc d.o\r\n@e.o\r\ncc e.o\r\n@f.o\r\ncc f.o\r\n"
      "@g.o\r\ncc g.o\r\nplain\r\n<< endparallel >>\r\n";
  struct {
    const char* name;
    bool noExecute;
    std::vector<std::string> started;
    const char* out;
  } cases[] = {
      {"longest first, unknown durations before known ones",
       false,
       {"first", "second", "cc f.o", "cc g.o", "plain", "cc d.o", "cc e.o", "cc c.o"},
       ""},
      {"-n keeps script order",
       true,
       {},
       ">first\r\n>second\r\n>cc c.o\r\n>cc d.o\r\n>cc e.o\r\n"
       ">cc f.o\r\n>cc g.o\r\n>plain\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(2);
    b.LogDurations({{"c.o", 100}, {"d.o", 300}, {"e.o", 300}, {"g.o", std::nullopt}});
    b.run.RunOptions.NoExecute = b.run.RunOptions.Verbose = c.noExecute;
    b.host.durations = {10, 20};
    b.Body(kCompiles);
    EXPECT_EQ(b.Started(), c.started);
    EXPECT_EQ(b.out.text, c.out);
    EXPECT_EQ(b.run.ProcessCount, c.started.size());
    EXPECT_EQ(b.run.Running.queued(), 0u);
  }
}

// Nothing starts before the block's first wait (here its end): the longest compile, written
// last, starts first although slots were free when the others were read.
TEST(ParallelBlock, TheLongestCommandStartsFirstWhereverTheBlockWritesIt) {
  Block b(2);
  b.LogDurations({{"a.o", 10}, {"b.o", 10}, {"c.o", 100}});
  b.Body(
      "<< parallel >>\r\n@a.o\r\ncc a.o\r\n@b.o\r\ncc b.o\r\n@c.o\r\ncc c.o\r\n"
      "<< endparallel >>\r\n");
  EXPECT_EQ(b.Started(), (std::vector<std::string>{"cc c.o", "cc a.o", "cc b.o"}));
}

// The link needs x.o, whose compile waits in the queue behind a longer one: the link line waits
// until that compile has started and ended, and only so long.
TEST(ParallelBlock, ALineWaitsForTheQueuedCommandThatWritesItsFile) {
  Block b(2);
  b.LogDurations({{"x.o", 100}, {"y.o", 500}});
  b.host.durations = {10, 10, 5, 1, 1};
  b.onEnd = [&b](const std::string& command) {
    if (command.rfind("cc ", 0) == 0) b.host.Put(command.substr(3), "");
  };
  EXPECT_EQ(b.Body("<< parallel >>\r\na\r\nb\r\n@x.o\r\ncc x.o\r\n@y.o\r\ncc y.o\r\n"
                   "@app x.o\r\nlink\r\n<< endparallel >>\r\n"),
            "a ends, 2 started\n"
            "b ends, 3 started\n"
            "cc x.o ends, 4 started\n"
            "link ends, 5 started\n"
            "cc y.o ends, 5 started\n");
  EXPECT_EQ(b.Started(), (std::vector<std::string>{"a", "b", "cc y.o", "cc x.o", "link"}));
}

// A failure starts nothing more: the queued commands are never launched, echoed or counted, and
// the running one is waited for. With -i the queue goes on.
TEST(ParallelBlock, AFailureDropsTheQueuedCommands) {
  struct {
    const char* name;
    bool ignoreErrors;
    std::vector<std::string> started;
    const char* out;
    std::uint32_t errors;
  } cases[] = {
      {"without -i", false, {"slow", "bad"}, ">bad\r\nProcess Error :sh /c  bad\r\n>slow\r\n", 1},
      {"with -i",
       true,
       {"slow", "bad", "c", "d"},
       ">bad\r\nProcess Error :sh /c  bad\r\n>c\r\n>d\r\n>slow\r\n",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(2);
    b.run.RunOptions.Verbose = true;
    b.run.RunOptions.IgnoreErrors = c.ignoreErrors;
    b.host.durations = {5, 1};
    b.host.exitCodes = {0, 1};
    b.Body("<< parallel >>\r\nslow\r\nbad\r\nc\r\nd\r\n<< endparallel >>\r\n");
    EXPECT_EQ(b.Started(), c.started);
    EXPECT_EQ(b.out.text, c.out);
    EXPECT_EQ(b.run.ProcessCount, c.started.size());
    EXPECT_EQ(b.run.ErrorCount, c.errors);
    EXPECT_EQ(b.run.Running.queued(), 0u);
  }
}

// c.o's compile waits in the queue, d.o's (no duration known) would start before it. A line
// that changes the directory or the files, or reads the directory, starts the queue first, so
// that c.o's compile starts where and with the files it was written for; a message does not.
TEST(ParallelBlock, DirectoryAndFileLinesStartTheQueueFirst) {
  const std::vector<std::string> kInOrder = {"a", "b", "cc c.o", "cc d.o"};
  const std::vector<std::string> kAllInWork(4, "/work");
  struct {
    const char* name;
    const char* line;
    std::vector<std::string> started;
    std::vector<std::string> directories;
  } cases[] = {
      {"cd", "cd sub", kInOrder, {"/work", "/work", "/work", "/work/sub"}},
      {"workingdir", "<< workingdir: HERE >>", kInOrder, kAllInWork},
      {"createfile", "<< createfile: gen.txt >>", kInOrder, kAllInWork},
      {"deletefiles", "<< deletefiles >>", kInOrder, kAllInWork},
      {"a message reads on", "<< message: on >>", {"a", "b", "cc d.o", "cc c.o"}, kAllInWork},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(2);
    b.host.directories.insert("/work/sub");
    b.LogDurations({{"c.o", 100}});
    b.host.durations = {5, 5};
    b.Body(std::string("<< parallel >>\r\na\r\nb\r\n@c.o\r\ncc c.o\r\n") + c.line +
           "\r\n@d.o\r\ncc d.o\r\n<< endparallel >>\r\n[gen.txt]\r\ntext\r\n");
    EXPECT_EQ(b.Started(), c.started);
    EXPECT_EQ(b.host.launchedIn, c.directories);
  }
}

// The queue holds at most kMaxQueued commands: the line after waits, and the wait starts the
// first two in the free slots.
TEST(ParallelBlock, TheQueueIsBounded) {
  Block b(2);
  std::string script = "<< parallel >>\r\n";
  const std::size_t lines = RunningCommands::kMaxQueued + 3;
  for (std::size_t i = 0; i < lines; ++i) {
    script += 'c';
    script += std::to_string(i);
    script += "\r\n";
  }
  script += "<< endparallel >>\r\n";
  b.host.durations = {5, 5};
  std::size_t queuedAtFirstEnd = 0;
  b.onEnd = [&](const std::string&) {
    if (queuedAtFirstEnd == 0) queuedAtFirstEnd = b.run.Running.queued();
  };
  b.Body(script);
  EXPECT_EQ(queuedAtFirstEnd, RunningCommands::kMaxQueued - 2);
  EXPECT_EQ(b.host.launched.size(), lines);
  EXPECT_EQ(b.host.launched.back(), "sh /c  c" + std::to_string(lines - 1));
}

// An interruption noted while commands wait in the queue (at the start of c, the first taken
// from it): none of the others starts, and the running ones are waited for.
TEST(ParallelBlock, AnInterruptionStartsNoMoreQueuedCommands) {
  Block b(2);
  b.host.interruptAtLaunch = 3;
  b.host.durations = {3, 1, 1};
  EXPECT_THROW(b.Body("<< parallel >>\r\na\r\nb\r\nc\r\nd\r\ne\r\n<< endparallel >>\r\n"),
               Interrupted);
  EXPECT_EQ(b.Started(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(b.run.Running.queued(), 0u);
  EXPECT_TRUE(b.run.Running.empty());
}

}  // namespace
}  // namespace vexor
