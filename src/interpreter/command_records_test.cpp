#include "interpreter/command_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/target_interpreter.h"
#include "kit/run_fixture.h"
#include "kit/test_support.h"
#include "support/fatal.h"

namespace vexor {
namespace {

// A log of version 1, which keeps its version until it is compacted, and the header of a new one.
const std::string kHeader = "# vexor command log 1\n";
const std::string kNewHeader = "# vexor command log 2\n";
// With out.o at tick 10 and a.c at tick 5 the dates say up to date, so only the log can make this
// script build. The command it compares is the expanded one, "cc -O2 a.c".
const std::string kScript =
    "[BUILD]\n<< commandlog: log >>\n<< macro: FLAGS = -O2 >>\n@out.o a.c\ncc $(FLAGS) a.c\n";

/// A run of `script` over out.o (tick 10) from a.c (tick 5) and the log file holding `log`
/// (none when empty); a launch named in `writes` puts out.o, `exits` scripts the exit codes.
struct LogRun {
  explicit LogRun(const std::string& log) {
    f.run.Outputs.ExplainOut = f.run.Outputs.Notices = &errors;
    f.host.PutAt("out.o", "", 10);
    f.host.PutAt("a.c", "", 5);
    if (!log.empty()) f.host.PutAt("log", log, 1);
    f.host.clock = 20;
    f.host.onEnd = [this](const std::string& line) {
      if (line.find("writes") != std::string::npos) f.host.Put("out.o", "partial");
    };
  }
  void Go(const std::string& script = kScript) {
    f.LoadScript(script);
    f.run.ScriptText().NextLine();
    RunLines(f.run);
  }
  std::string Log() {
    return f.host.files.count("/work/log") ? f.host.files["/work/log"].content : "none";
  }
  kit::RunFixture f;
  kit::LineSink errors;
};

TEST(CommandLogTest, BuildsWhenTheCommandChangedAndRecordsWhatSucceeded) {
  struct Case {
    const char* name;
    std::string log;
    std::vector<std::string> launched;
    std::string explained;
    std::string logAfter;
  };
  const Case cases[] = {
      {"an output the log does not know is decided by dates",
       "",
       {},
       "vexor explain: out.o: up to date, no input is newer than out.o (tick 10)\n",
       "none"},
      {"the same command is up to date",
       kHeader + "ok\t/work/out.o\tcc -O2 a.c\n",
       {},
       "vexor explain: out.o: up to date, no input is newer than out.o (tick 10)\n",
       kHeader + "ok\t/work/out.o\tcc -O2 a.c\n"},
      {"a changed command builds and is recorded",
       kHeader + "ok\t/work/out.o\tcc -O0 a.c\n",
       {" cc -O2 a.c"},
       "vexor explain: out.o: building, its command changed\n",
       kHeader + "ok\t/work/out.o\tcc -O0 a.c\nok\t/work/out.o\tcc -O2 a.c\n"},
      {"a failed last command builds",
       kHeader + "failed\t/work/out.o\tcc -O2 a.c\n",
       {" cc -O2 a.c"},
       "vexor explain: out.o: building, its last command failed\n",
       kHeader + "failed\t/work/out.o\tcc -O2 a.c\nok\t/work/out.o\tcc -O2 a.c\n"},
      {"a torn last line is ended with CR LF, which keeps it from reading as a record",
       kHeader + "ok\t/work/out.o\tcc -O0 a.c\nok\t/work/x",
       {" cc -O2 a.c"},
       "vexor explain: out.o: building, its command changed\n",
       kHeader + "ok\t/work/out.o\tcc -O0 a.c\nok\t/work/x\r\nok\t/work/out.o\tcc -O2 a.c\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogRun r(c.log);
    r.Go();
    EXPECT_EQ(r.f.out.text, "");
    EXPECT_EQ(r.f.host.launched, c.launched);
    EXPECT_EQ(r.errors.text, c.explained);
    EXPECT_EQ(r.Log(), c.logAfter);
  }
}

const std::string kDepfileScript =
    "[BUILD]\n<< commandlog: log >>\n<< depfile: out.d >>\n@out.o a.c\ncc a.c\n";

/// The log a first run of kDepfileScript leaves, with old.h at tick 4: its command runs
/// `milliseconds` and writes out.o (tick 21) and out.d (tick 7), which lists a.c and old.h.
std::string LogOfDepfileBuild(std::uint64_t milliseconds) {
  LogRun build("");
  build.f.host.files.erase("/work/out.o");
  build.f.host.PutAt("old.h", "", 4);
  build.f.host.durations = {milliseconds};
  build.f.host.onEnd = [&](const std::string&) {
    build.f.host.PutAt("out.o", "", 21);
    build.f.host.PutAt("out.d", "out.o: a.c old.h\n", 7);
  };
  build.Go(kDepfileScript);
  return build.Log();
}

// With the log on, what a depfile listed is recorded after the command that wrote it; a later
// run that finds the depfile with the recorded time takes the list from the log unread.
TEST(CommandLogTest, KeepsWhatADepfileListed) {
  const std::string script = kDepfileScript;
  const std::string log = LogOfDepfileBuild(1);
  EXPECT_EQ(log,
            kNewHeader + "ok\t/work/out.o\t1\t21\tcc a.c\ndepfile\t/work/out.o\t7\ta.c\told.h\n");

  struct Case {
    const char* name;
    std::uint64_t depfileTime;
    std::vector<std::string> launched;
    std::string errors;
  };
  const Case cases[] = {
      {"the recorded time: the list comes from the log",
       7,
       {},
       "vexor explain: out.o: up to date, no input is newer than out.o (tick 10)\n"},
      {"another time: the depfile is read",
       8,
       {" cc a.c"},
       "vexor: depfile out.d, line 1, column 4: missing ':' after the targets; building out.o\n"
       "vexor explain: out.o: building, its depfile out.d cannot be read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogRun r(log);
    r.f.host.PutAt("old.h", "", 4);
    // What the depfile holds now could not be read: only a read of it can tell.
    r.f.host.PutAt("out.d", "bad", c.depfileTime);
    r.Go(script);
    EXPECT_EQ(r.f.host.launched, c.launched);
    EXPECT_EQ(r.errors.text, c.errors);
  }
}

// A record of a command that succeeded keeps how long it ran and the time it left its output
// at; while the output has that time, the depfile record written with it stands for the
// depfile, which may then be gone.
TEST(CommandLogTest, TheRecordStandsForTheDepfileOfTheOutputItsCommandLeft) {
  const std::string script = kDepfileScript;
  const std::string ran = "ok\t/work/out.o\t627\t21\tcc a.c\n";
  const std::string listed = "depfile\t/work/out.o\t7\ta.c\told.h\n";
  EXPECT_EQ(LogOfDepfileBuild(627), kNewHeader + ran + listed);

  struct Case {
    const char* name;
    std::string log;
    std::uint64_t outputTime, headerTime;
    std::string explained;
  };
  const Case cases[] = {
      {"the output as its command left it: the record stands for the deleted depfile",
       kNewHeader + ran + listed, 21, 4, "up to date, no input is newer than out.o (tick 21)"},
      {"the output as its command left it, a header it listed newer", kNewHeader + ran + listed, 21,
       25, "building, its depfile's prerequisite old.h (tick 25) is newer than out.o (tick 21)"},
      {"the output written since: the depfile is looked at", kNewHeader + ran + listed, 22, 4,
       "building, its depfile out.d is missing"},
      {"a depfile record before the command record is an older run's", kNewHeader + listed + ran,
       21, 4, "building, its depfile out.d is missing"},
      {"a version-1 record keeps no time", kHeader + "ok\t/work/out.o\tcc a.c\n" + listed, 21, 4,
       "building, its depfile out.d is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogRun r(c.log);
    r.f.host.PutAt("out.o", "", c.outputTime);
    r.f.host.PutAt("old.h", "", c.headerTime);
    r.Go(script);
    EXPECT_EQ(r.errors.text, "vexor explain: out.o: " + c.explained + "\n");
    EXPECT_EQ(r.f.host.launched.size(), c.explained.starts_with("up to date") ? 0u : 1u);
  }
}

TEST(CommandLogTest, ANewLogGetsItsHeaderWithTheFirstRecord) {
  LogRun r("");
  r.f.host.files.erase("/work/out.o");
  r.Go();
  // The command left no out.o: no time.
  EXPECT_EQ(r.Log(), kNewHeader + "ok\t/work/out.o\t1\t\tcc -O2 a.c\n");
}

TEST(CommandLogTest, AnExpansionErrorCountsAsAChangeAndIsReportedOnceByTheRun) {
  LogRun r(kHeader + "ok\t/work/out.o\tcc a.c\n");
  r.Go("[BUILD]\n<< commandlog: log >>\n@out.o a.c\ncc $(FLAGS a.c\n");
  EXPECT_EQ(r.f.out.text,
            "Script Error at line:4\r\n\tError in macro: missing closing parenthesis\r\n");
  EXPECT_EQ(r.errors.text,
            "vexor explain: out.o: building, its command changed\n"
            "/fixture/script.vxr:4:4: error: macro reference '$(FLAGS' has no closing "
            "parenthesis\n");
}

// Two dead records beside one live one would call for a compaction, but under -n the log is opened
// without leave to write. The last record, -O3, differs from -O2, so the line is still shown.
TEST(CommandLogTest, NoExecuteReadsTheLogAndWritesNothing) {
  const std::string log = kHeader + "ok\t/work/out.o\tcc -O0 a.c\nok\t/work/out.o\tcc -O1 a.c\n" +
                          "ok\t/work/out.o\tcc -O3 a.c\n";
  LogRun r(log);
  r.f.run.RunOptions.NoExecute = r.f.run.RunOptions.Verbose = true;
  r.Go();
  EXPECT_EQ(r.f.out.text, ">cc -O2 a.c\r\n");
  EXPECT_EQ(r.Log(), log);
  EXPECT_EQ(r.f.host.rewrites, 0u);
}

TEST(CommandLogTest, CompactsWhenDeadRecordsOutnumberLiveOnesUnlessBusy) {
  const std::string log = kHeader + "ok\t/work/out.o\tcc -O0 a.c\nok\t/work/b.o\tcc b.c\n" +
                          "ok\t/work/out.o\tcc -O1 a.c\nok\t/work/out.o\tcc -O3 a.c\n" +
                          "ok\t/work/out.o\tcc -O2 a.c\n";
  for (bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "busy" : "free");
    LogRun r(log);
    r.f.host.lockBusy = busy;
    r.Go();
    // Rewritten in the current version.
    EXPECT_EQ(
        r.Log(),
        busy ? log : kNewHeader + "ok\t/work/b.o\t\t\tcc b.c\nok\t/work/out.o\t\t\tcc -O2 a.c\n");
    EXPECT_EQ(r.f.host.launched, std::vector<std::string>{});
  }
  // Two dead records beside two live ones: no rewrite.
  LogRun r(kHeader + "ok\t/work/out.o\tcc -O0 a.c\nok\t/work/b.o\tcc b.c\nok\t/work/b.o\tcc b.c\n" +
           "ok\t/work/out.o\tcc -O2 a.c\n");
  r.Go();
  EXPECT_EQ(r.f.host.rewrites, 0u);
}

TEST(CommandLogTest, AFileThatIsNoLogIsLeftAlone) {
  LogRun r("int main() {}\n");
  r.f.host.files.erase("/work/out.o");
  r.Go();
  EXPECT_EQ(r.Log(), "int main() {}\n");
  EXPECT_EQ(r.errors.text,
            "vexor: /work/log is not a command log (its first line is not \"# vexor command log "
            "2\"); it is left as it is\n"
            "vexor explain: out.o: building, it does not exist\n");
  EXPECT_EQ(r.f.host.launched, std::vector<std::string>{" cc -O2 a.c"});
}

TEST(CommandLogTest, SyntaxErrors) {
  const struct {
    const char* line;
    int reported;
  } cases[] = {{"<< commandlog log >>", 2}, {"<< commandlog: >>", 2}, {"<< commandlog: log", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    LogRun r("");
    r.Go(std::string("[BUILD]\n") + c.line + "\n");
    EXPECT_EQ(r.f.out.text, "Script Error at line:" + std::to_string(c.reported) +
                                "\r\n\tSyntax: << commandlog: file >>\r\n");
  }
}

// A failed or interrupted command that wrote its output: the output is dated back whether or
// not it was there before, with a notice; with the log on its record is a failed one.
TEST(FailedCommandTest, OutputsItWroteAreDatedBack) {
  struct Case {
    const char* name;
    std::string script;
    std::uint32_t exit;
    bool interrupt;
    bool existed;
    std::string notice;
    std::string log;
  };
  const std::string kNotice =
      "vexor: out.o: its command failed; it is dated back so that the next run builds it again\n";
  const Case cases[] = {
      {"a failed command that wrote a new output", "@out.o a.c\ncc writes\n", 3, false, false,
       kNotice, "none"},
      {"a failed command that rewrote an existing output (forced)", "@out.o a.c\ncc writes\n", 3,
       false, true, kNotice, "none"},
      {"a failed command that did not write leaves the output", "@out.o a.c\ncc quiet\n", 3, false,
       true, "", "none"},
      {"with the log on, a failed record", "<< commandlog: log >>\n@out.o a.c\ncc writes\n", 3,
       false, false, kNotice, kNewHeader + "failed\t/work/out.o\t\t\tcc writes\n"},
      {"an interrupted command", "<< commandlog: log >>\n@out.o a.c\ncc writes\n", 0, true, false,
       "vexor: out.o: its command was interrupted; it is dated back so that the next run builds "
       "it again\n",
       kNewHeader + "failed\t/work/out.o\t\t\tcc writes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogRun r("");
    r.f.run.Outputs.ExplainOut = nullptr;
    r.f.run.RunOptions.ForceBuild = c.existed;
    if (!c.existed) r.f.host.files.erase("/work/out.o");
    r.f.host.exitCodes = {c.exit};
    if (c.interrupt) r.f.host.interruptAtLaunch = 1;
    if (c.interrupt) {
      EXPECT_THROW(r.Go("[BUILD]\n" + c.script), Interrupted);
    } else {
      r.Go("[BUILD]\n" + c.script);
    }
    const bool written = !c.notice.empty();
    EXPECT_EQ(r.f.host.files["/work/out.o"].time,
              written ? kit::FakeHost::kOldTime : std::uint64_t{10});
    EXPECT_EQ(r.errors.text, c.notice);
    EXPECT_EQ(r.Log(), c.log);
  }
}

// In a parallel block the end comes when the block collects the command: the same marks and
// records, for each of the commands that ran side by side.
TEST(FailedCommandTest, InAParallelBlockAtTheCommandsEnd) {
  LogRun r("");
  r.f.run.Outputs.ExplainOut = nullptr;
  r.f.run.Running.JobLimit = 2;
  r.f.host.files.erase("/work/out.o");
  r.f.host.PutAt("b.c", "", 5);
  r.f.host.exitCodes = {0, 3};
  r.f.host.durations = {5, 1};
  r.f.run.RunOptions.IgnoreErrors = true;
  r.Go(
      "[BUILD]\n<< commandlog: log >>\n<< parallel >>\n@b.o b.c\ncc b.c\n"
      "@out.o a.c\ncc writes\n<< endparallel >>\n");
  EXPECT_EQ(r.f.host.files["/work/out.o"].time, kit::FakeHost::kOldTime);
  EXPECT_EQ(r.errors.text,
            "vexor: out.o: its command failed; it is dated back so that the next run builds it "
            "again\n");
  // b.c's command ran its 5 ms in the block, and wrote no b.o.
  EXPECT_EQ(r.Log(),
            kNewHeader + "failed\t/work/out.o\t\t\tcc writes\nok\t/work/b.o\t5\t\tcc b.c\n");
}

// A directory named like the output gives no file time, so there is nothing to date back and no
// notice appears.
TEST(FailedCommandTest, ADirectoryOutputIsNeverTouched) {
  LogRun r("");
  r.f.host.files.erase("/work/out.o");
  r.f.host.directories.insert("/work/out.o");
  r.f.host.exitCodes = {1};
  r.Go("[BUILD]\n@out.o a.c\ncc a.c\n");
  EXPECT_EQ(r.errors.text, "vexor explain: out.o: building, it does not exist\n");
  EXPECT_EQ(r.f.host.files.count("/work/out.o"), 0u);
}

}  // namespace
}  // namespace vexor
