/*
 * Runs command lines against a fake host and compares what was printed, launched and counted.
 * Tests about whole scripts go through RunBody, which brings in line numbers, blocks and the stop
 * at an error; the others put a line into run.CommandText and call RunCommand directly, setting
 * the flags and block state by hand. The host is given its exit codes, durations, outputs and
 * limits before the run and records the launches, so set-up has to come before the call and the
 * expectations after it.
 */
#include "interpreter/commands.h"

#include <gtest/gtest.h>

#include "interpreter/target_interpreter.h"
#include "kit/run_fixture.h"
#include "kit/script_error.h"
#include "kit/test_support.h"
#include "run/status_display.h"
#include "support/fatal.h"

namespace vexor {
namespace {

using namespace std::string_literals;

/// A run whose host has the directories the cd lines enter.
struct CdFixture : kit::RunFixture {
  // The cd rows start in /work and can enter these two directories. "gone" is left out on purpose,
  // so that entering it fails.
  CdFixture() {
    host.directories.insert("/work/sub");
    host.directories.insert("/work/two words");
  }
};

TEST(RunCommand, LinesThatAreNotLaunched) {
  // The script is a std::string built from an s literal where it holds a zero byte: a plain const
  // char* would end at that byte, and the text after it would never reach the run.
  struct Case {
    const char* name;
    std::string script;
    std::string out;
    std::string cwd;
    std::vector<std::string> launched;
    bool driveSwitch = false;  ///< the host's cd takes /d
  };
  const Case cases[] = {
      {"a zero byte would cut the line the shell runs",
       "; x\r\necho a\0b && rm -rf x\r\nnever\r\n"s,
       kit::ScriptError(2, "Command line holds a zero byte\r\n"),
       "/work",
       {}},
      {"a zero byte from a continued line is reported on its last line",
       "; x\r\necho a\\\r\n\0b\r\nnever\r\n"s,
       kit::ScriptError(3, "Command line holds a zero byte\r\n"),
       "/work",
       {}},
      {"a zero byte on the script's last line, without a line end",
       "; x\r\necho \0"s,
       kit::ScriptError(2, "Command line holds a zero byte\r\n"),
       "/work",
       {}},
      {"cd and more does not change the directory and drops nothing unseen",
       "; x\r\ncd sub && make\r\nnever\r\n",
       kit::ScriptError(2, "Text after the directory of a cd line :&& make\r\n"),
       "/work",
       {}},
      {"cd with a word after the directory",
       "; x\r\ncd sub other\r\n",
       kit::ScriptError(2, "Text after the directory of a cd line :other\r\n"),
       "/work",
       {}},
      {"cd with text right after a delimiter",
       "; x\r\ncd sub|more\r\n",
       kit::ScriptError(2, "Text after the directory of a cd line :|more\r\n"),
       "/work",
       {}},
      // cmd.exe's drive switch is passed over; elsewhere /d is a directory.
      {"cd /d takes the next word where cd takes a drive switch",
       "; x\r\ncd /d sub\r\n",
       "",
       "/work/sub",
       {},
       true},
      {"cd /d is a directory and a word elsewhere",
       "; x\r\ncd /d sub\r\n",
       kit::ScriptError(2, "Text after the directory of a cd line :sub\r\n"),
       "/work",
       {}},
      {"cd and one word", "cd sub\r\nafter\r\n", "", "/work/sub", {"sh /c  after"}},
      {"cd and a double-quoted word",
       "cd \"two words\"\r\nafter\r\n",
       "",
       "/work/two words",
       {"sh /c  after"}},
      {"cd and a single-quoted word",
       "cd 'two words'  \r\nafter\r\n",
       "",
       "/work/two words",
       {"sh /c  after"}},
      {"cd to a missing directory is a process error",
       "cd gone\r\nafter\r\n",
       "Process Error :cd gone\r\n",
       "/work",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CdFixture b;
    b.host.cdTakesDriveSwitch = c.driveSwitch;
    b.RunBody(c.script);
    EXPECT_EQ(b.out.text, c.out);
    EXPECT_EQ(b.host.cwd, c.cwd);
    EXPECT_EQ(b.host.launched, c.launched);
    // A row's expected output is a single error report or nothing, so the error count follows from
    // whether that text is empty.
    EXPECT_EQ(b.run.ErrorCount, c.out.empty() ? 0u : 1u);
    // A cd line changes the program's own directory and starts no process, so neither a successful
    // nor a failed cd adds to ProcessCount.
    EXPECT_EQ(b.run.ProcessCount, c.launched.size());
  }
}

// With -n the lines are shown before the checks that would refuse them, so both appear and no
// error is counted. The zero byte is printed as a blank: "echo a\0b" shows as "echo a b".
TEST(RunCommand, NoExecuteShowsLinesItWouldReject) {
  CdFixture b;
  b.RunBody("cd sub && make\r\necho a\0b\r\n"s, RunFlags{.NoExecute = true, .Verbose = true});
  EXPECT_EQ(b.out.text, ">cd sub && make\r\n>echo a b\r\n");
  EXPECT_EQ(b.run.ErrorCount, 0u);
}

// Calls RunCommand once per row without a script around it, so a queued command meets no later
// wait and stays queued while the expectations are checked.
TEST(RunCommand, ReturnsWhatTheLaunchCameTo) {
  struct Case {
    const char* name;
    const char* line;
    std::uint32_t exitCode;
    RunFlags flags;
    bool inBlock;
    Launch launch;
  };
  const Case cases[] = {
      {"waited for, succeeded", "true", 0, {}, false, Launch::kSucceeded},
      {"waited for, failed (with -i)", "false", 1, {.IgnoreErrors = true}, false, Launch::kFailed},
      {"queued in a block, starting at the next wait", "false", 1, {}, true, Launch::kQueued},
      {"a cd line launches nothing", "cd sub", 0, {}, true, Launch::kNone},
      {"-n launches nothing", "true", 0, {.NoExecute = true}, true, Launch::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CdFixture f;
    f.run.RunOptions = c.flags;
    // The limit has to be above one for a block to queue: with a single job the line would be
    // waited for even inside a block.
    f.run.Running.JobLimit = 2;
    f.run.Running.OpenBlocks = c.inBlock ? 1 : 0;
    f.host.exitCodes = {c.exitCode};
    f.run.CommandText.InsertString(c.line);
    EXPECT_EQ(RunCommand(f.run), c.launch);
    // The queue holds one command exactly when kQueued was returned. Nothing is running in any
    // row, since a command waited for has ended and a queued one has not started.
    EXPECT_EQ(f.run.Running.queued(), c.launch == Launch::kQueued ? 1u : 0u);
    EXPECT_TRUE(f.run.Running.empty());
    // The queued row also has exit code 1, but its command has not run yet, so its failure is not
    // counted here.
    EXPECT_EQ(f.run.ProcessErrorCount, c.launch == Launch::kFailed ? 1u : 0u);
  }
}

// A line the system would refuse for its length fails before it starts, as a line that cannot
// start does: counted, a process error, -i goes on; standard error names its script line.
TEST(RunCommand, ALineTooLongForTheSystemFailsBeforeItStarts) {
  // The text is 5 + 20 = 25 bytes. The prefix "sh /c " adds 6 and the joining blank 1, which gives
  // the 32 bytes named in the notices. "sh /c  echo a" is 13 bytes and stays under the limit of
  // 20.
  const std::string tooLong = "echo " + std::string(20, 'x');
  const std::string refused = "Process Error :sh /c  " + tooLong + "\r\n";
  struct Case {
    const char* name;
    std::string script;
    RunFlags flags;
    std::string out;
    std::string notices;
    std::vector<std::string> launched;
  };
  const Case cases[] = {
      {"with -i the run goes on",
       "echo a\r\n" + tooLong + "\r\necho b\r\n",
       {.IgnoreErrors = true},
       refused,
       "vexor: the command line of script line 2 is 32 bytes; the limit for a fake command "
       "line is 20 bytes\n",
       {"sh /c  echo a", "sh /c  echo b"}},
      {"without -i it is the run's error; the first line is line 1",
       tooLong + "\r\necho b\r\n",
       {},
       refused,
       "vexor: the command line of script line 1 is 32 bytes; the limit for a fake command "
       "line is 20 bytes\n",
       {}},
      {"in a parallel block, never started",
       "<< parallel >>\r\n" + tooLong + "\r\n<< endparallel >>\r\n",
       {.IgnoreErrors = true},
       refused,
       "vexor: the command line of script line 2 is 32 bytes; the limit for a fake command "
       "line is 20 bytes\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    // Notices get their own sink, so the test can tell the message with the script line and the
    // sizes from the process error in the normal output.
    kit::LineSink notices;
    f.run.Outputs.Notices = &notices;
    f.host.commandLimit = 20;
    f.RunBody(c.script, c.flags);
    EXPECT_EQ(f.out.text, c.out);
    EXPECT_EQ(notices.text, c.notices);
    EXPECT_EQ(f.host.launched, c.launched);
    EXPECT_EQ(f.run.ProcessErrorCount, 1u);
    EXPECT_EQ(f.run.ErrorCount, c.flags.IgnoreErrors ? 0u : 1u);
    // The refused line counts as a process although the host never launched it, hence the extra
    // one: 2 + 1 in the first row, 0 + 1 in the others.
    EXPECT_EQ(f.run.ProcessCount, c.launched.size() + 1);
  }
}

// Counts writes as well as comparing text: the echoed line and the process error are two lines and
// must be two writes. Printing a line in pieces would leave the text the same but raise the count.
TEST(RunCommand, EachPrintedLineIsOneWrite) {
  kit::RunFixture f;
  f.run.ShellPrefix.assign("sh /c ");
  f.run.RunOptions.Verbose = true;
  f.run.RunOptions.IgnoreErrors = true;
  f.host.exitCodes = {3};
  f.run.CommandText.InsertString("fails");
  RunCommand(f.run);
  EXPECT_EQ(f.out.text, ">fails\r\nProcess Error :sh /c  fails\r\n");
  EXPECT_EQ(f.out.writes, 2u);
}

TEST(RunCommand, AnInterruptedCommandEndsTheRunWithoutAProcessError) {
  kit::RunFixture f;
  f.run.ShellPrefix.assign("sh /c ");
  // A non-zero exit code would by itself be reported as a process error. The interruption has to
  // win over it, so nothing is printed and ProcessErrorCount stays 0.
  f.host.exitCodes = {130};
  f.host.interruptAtLaunch = 1;
  f.host.interruptBy = "SIGTERM";
  f.run.CommandText.InsertString("sleep 30");
  try {
    RunCommand(f.run);
    // Reached only if RunCommand returns normally; without it the test would pass when no
    // exception is thrown.
    ADD_FAILURE() << "no interruption raised";
  } catch (const Interrupted& interruption) {
    EXPECT_STREQ(interruption.what(), "SIGTERM");
  }
  EXPECT_EQ(f.out.text, "");
  EXPECT_EQ(f.run.ProcessErrorCount, 0u);
}

// At each wait for the commands of a block, on a terminal, the status line shows the commands
// finished and started and the running one started last, by its guarded output's name when it
// has one; it is rewritten as they start and end. VEXOR_STATUS gives its format, an empty one
// turns it off, and so does output that is no terminal; with one job nothing waits in a block.
TEST(RunCommand, TheStatusLineAtEachWaitOfABlock) {
  // The last command is guarded by c.o, so the status line names it "c.o" and not "cc c.o". The
  // other two have no output and are shown by their command text.
  constexpr std::string_view kScript =
      "<< parallel >>\r\na\r\nb\r\n@c.o\r\ncc c.o\r\n<< endparallel >>\r\n";
  // The format is optional because an unset VEXOR_STATUS and an empty one differ: the first gives
  // the default format, the second turns the line off. A width of 0 stands for output that is no
  // terminal. At width 7, "[0/2] b" just fits and "[1/3] c.o" is cut to "[1/3] c".
  struct {
    const char* name;
    std::optional<std::string> format;
    std::size_t width;
    std::size_t jobs;
    std::string text;
  } cases[] = {
      {"the default format", std::nullopt, 30, 2, "{[0/2] b}B\n{[1/3] c.o}C\n{[2/3] a}A\n"},
      {"VEXOR_STATUS", "%r running, %es %% ", 30, 2,
       "{2 running, 0.000s % b}B\n{2 running, 0.001s % c.o}C\n{1 running, 0.002s % a}A\n"},
      {"cut to the terminal's width", "[%f/%s] ", 7, 2, "{[0/2] b}B\n{[1/3] c}C\n{[2/3] a}A\n"},
      {"an empty VEXOR_STATUS", "", 30, 2, "B\nC\nA\n"},
      {"no terminal", "[%f/%s] ", 0, 2, "B\nC\nA\n"},
      {"one job: the commands write to the terminal themselves", std::nullopt, 30, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::TerminalSink terminal;
    terminal.width = c.width;
    kit::RunFixture f(terminal);
    if (c.format) f.host.environment["VEXOR_STATUS"] = *c.format;
    SettleStatusLine(f.run);
    f.run.Running.JobLimit = c.jobs;
    // With two jobs a and b start together: [0/2] b. b ends after 1 and frees a slot for c.o:
    // [1/3] c.o. That ends at 2, leaving a as the running command: [2/3] a. a ends at 5, so the
    // outputs appear as B, C, A and not in script order.
    f.host.durations = {5, 1, 1};
    f.host.outputs = {"A\n", "B\n", "C\n"};
    f.RunBody(kScript);
    EXPECT_EQ(terminal.text, c.text);
  }
}

}  // namespace
}  // namespace vexor
