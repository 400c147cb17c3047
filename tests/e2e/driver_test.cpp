// The command line, script and target choice, the usage screen, the banner, the summary and
// the exit status.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

extern char** environ;

namespace e2e {
namespace {

// A script whose targets each say who they are; echo prints the same on both shells.
const std::string kTargets =
    "[BUILD]\r\necho build\r\n[lib]\r\necho lib\r\n[clean]\r\necho clean\r\n"
    "[other.txt]\r\necho other\r\n";

const std::vector<Case> kCases = {
    {.name = "no arguments run BUILD of the default script",
     .script = kTargets,
     .out = "build\n" + Summary(1, 0)},
    {.name = "dot vexor is the second default",
     .script = kTargets,
     .out = "build\n" + Summary(1, 0),
     .files = {{".vexors", "[BUILD]\r\necho third\r\n"}},
     .scriptFile = ".vexor"},
    {.name = "dot vexors is the third default",
     .script = kTargets,
     .out = "build\n" + Summary(1, 0),
     .scriptFile = ".vexors"},
    {.name = "no script at all",
     .out = kInternal + "No file to process!\r\n" + kUsage + Summary(0, 0),
     .status = 1,
     .scriptFile = ""},
    {.name = "h prints usage and still runs the default script",
     .script = kTargets,
     .args = {"-h"},
     .out = kUsage + "build\n" + Summary(1, 0)},
    {.name = "question mark stops the argument walk",
     .script = kTargets,
     .args = {"-?", "-j:lib"},
     .out = kUsage + "build\n" + Summary(1, 0)},
    {.name = "unknown option counts an error and loads nothing",
     .script = kTargets,
     .args = {"-x"},
     .out = kInternal + "Unknown command\r\n" + Summary(0, 0),
     .err = "vexor: error: unknown option '-x'\r\n",
     .status = 1},
    {.name = "an option of make or ninja is answered with vexor's own",
     .script = kTargets,
     .args = {"-k"},
     .out = kInternal + "Unknown command\r\n" + Summary(0, 0),
     .err = "vexor: error: unknown option '-k'; did you mean '-i'?\r\n",
     .status = 1},
    {.name = "a long option of make is answered with vexor's own",
     .script = kTargets,
     .args = {"--dry-run"},
     .out = kInternal + "Unknown command\r\n" + Summary(0, 0),
     .err = "vexor: error: unknown option '--dry-run'; did you mean '-n'?\r\n",
     .status = 1},
    {.name = "a misspelt option is answered with the nearest",
     .script = kTargets,
     .args = {"--targts"},
     .out = kInternal + "Unknown command\r\n" + Summary(0, 0),
     .err = "vexor: error: unknown option '--targts'; did you mean '--targets'?\r\n",
     .status = 1},
    {.name = "j with digits says that -p counts jobs, then resets the target",
     .script = kTargets,
     .args = {"-j:lib", "-j4"},
     .out = "build\n" + Summary(1, 0),
     .err =
         "vexor: -j4 sets no job count (it resets the target to BUILD); for 4 jobs use -p:4\r\n"},
    {.name = "s is no option",
     .script = kTargets,
     .args = {"-s", "-v"},
     .out = kInternal + "Unknown command\r\n" + Summary(0, 0),
     .status = 1},
    {.name = "a lone dash is an unknown option",
     .script = kTargets,
     .args = {"-"},
     .out = kInternal + "Unknown command\r\n" + Summary(0, 0),
     .status = 1},
    {.name = "upper case options and long words act by their letter",
     .script = kTargets,
     .args = {"-B", "-Verbose", "-m"},
     .out = Banner() + ">echo build\r\nbuild\n" + Summary(1, 0)},
    {.name = "j colon names the target",
     .script = kTargets,
     .args = {"-j:lib"},
     .out = "lib\n" + Summary(1, 0)},
    {.name = "j without colon only empties the target",
     .script = kTargets,
     .args = {"clean", "-jlib"},
     .out = "build\n" + Summary(1, 0),
     .err = ""},
    {.name = "j colon alone runs BUILD",
     .script = kTargets,
     .args = {"-j:"},
     .out = "build\n" + Summary(1, 0)},
    {.name = "j colon takes a quoted name",
     .script = "[BUILD]\r\necho build\r\n[two words]\r\necho two\r\n",
     .args = {"-j:\"two words\""},
     .out = "two\n" + Summary(1, 0),
     .shell = Shell::kPosix},
    {.name = "a bare word without a vxr file names the target",
     .script = kTargets,
     .args = {"clean"},
     .out = "clean\n" + Summary(1, 0)},
    {.name = "a bare word with a vxr file names the script",
     .script = kTargets,
     .args = {"clean"},
     .out = "from clean.vxr\n" + Summary(1, 0),
     .files = {{"clean.vxr", "[BUILD]\r\necho from clean.vxr\r\n"}}},
    {.name = "a dotted word that is no file names the target",
     .script = kTargets,
     .args = {"other.txt"},
     .out = "other\n" + Summary(1, 0)},
    {.name = "a dotted word that is a file names the script",
     .script = "",
     .args = {"build.script", "-j:lib"},
     .out = "lib of build.script\n" + Summary(1, 0),
     .files = {{"build.script", "[lib]\r\necho lib of build.script\r\n"}},
     .scriptFile = ""},
    {.name = "the label may stand inside a comment",
     .script = "; see [BUILD] below\r\necho after comment\r\n[BUILD]\r\necho real\r\n",
     .out = "after comment\n" + Summary(1, 0)},
    {.name = "labels compare with case",
     .script = "[build]\r\necho lower\r\n",
     .out = kInternal + "Target not found [BUILD]\r\n" + Summary(0, 0),
     .err = "vexor: error: target 'BUILD' not found; did you mean 'build'?\r\n",
     .status = 1},
    {.name = "a target that is not there is answered with the nearest",
     .script = kTargets,
     .args = {"claen"},
     .out = kInternal + "Target not found [claen]\r\n" + Summary(0, 0),
     .err = "vexor: error: target 'claen' not found; did you mean 'clean'?\r\n",
     .status = 1},
    {.name = "a missing target is reported before the banner and the macro section",
     .script = "[MACROS]\r\nX 1\r\n[other]\r\necho other\r\n",
     .args = {"-v"},
     .out = kInternal + "Target not found [BUILD]\r\n" + Banner() +
            ScriptError(2, "expecting '=' or '+=' after macro declaration\r\n") + Summary(0, 0),
     .status = 2},
    {.name = "n shows the banner and the commands and runs nothing",
     .script = "[BUILD]\r\necho one\r\n  cd nowhere\r\necho two\r\n",
     .args = {"-n"},
     .out = Banner() + ">echo one\r\n>cd nowhere\r\n>echo two\r\n" + Summary(0, 0)},
    // vexor.exe's own command line holds 32,766 characters.
    {.name = "a target name of 30,000 characters runs",
     .script = kTargets + "[" + std::string(30000, 'x') + "]\r\necho long\r\n",
     .args = {"-j:" + std::string(30000, 'x')},
     .out = "long\n" + Summary(1, 0)},
    {.name = "a target name of 60,000 characters runs",
     .script = kTargets + "[" + std::string(60000, 'x') + "]\r\necho long\r\n",
     .args = {"-j:" + std::string(60000, 'x')},
     .out = "long\n" + Summary(1, 0),
     .shell = Shell::kPosix},
};

VEXOR_E2E_CASES(Driver, kCases);

// A fatal error is one line on standard error (never a message window, which would hang an
// unattended build) and ends the process at once with 255, leaving generated files behind.
TEST(Fatal, ReportsOneLineOnStandardError) {
  Case c = {.name = "fatal",
            .script =
                "[BUILD]\r\n<<createfile: out.txt>>\r\n<<createfile: no/such/x.txt>>"
                "\r\necho hi\r\n[out.txt]\r\nx\r\n[no/such/x.txt]\r\ny\r\n",
            .out = ""};
  Outcome o = RunCase(c);
  ASSERT_FALSE(o.dir.empty());
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.status, 255);
  // wine may add lines of its own; ours is whole, with the platform's line end.
  // The report names the file and the script line, where the section being written was read.
  const std::size_t at = o.err.find("vexor: fatal error: File open failure (");
  ASSERT_NE(at, std::string::npos) << o.err;
  const std::string line = o.err.substr(at, o.err.find('\n', at) + 1 - at);
  EXPECT_NE(line.find("x.txt"), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with(WindowsMode() ? "; script line 8)\r\n" : "; script line 8)\n"))
      << line;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(o.dir) / "out.txt"));
  std::error_code ignored;
  std::filesystem::remove_all(o.dir, ignored);
}

// A fatal error that has a detail of its own keeps it and adds the script line after it, on the
// same one line. The line is where the directive's section read left the script (the end of
// the section it wrote), as for the directive's other errors.
TEST(Fatal, DetailAndScriptLineShareTheReport) {
  Case c = {.name = "fatal with detail",
            .script =
                "[BUILD]\r\necho a\r\n<<createfile: nodir/out.txt>>\r\necho no\r\n"
                "[nodir/out.txt]\r\nx\r\n[end]\r\n",
            .out = "a\n"};
  Outcome o = RunCase(c);
  ASSERT_FALSE(o.dir.empty());
  EXPECT_EQ(o.status, 255);
  const std::string eol = WindowsMode() ? "\r\n" : "\n";
  const std::string head = "vexor: fatal error: File open failure (";
  const std::size_t start = o.err.find(head);
  ASSERT_NE(start, std::string::npos) << o.err;
  const std::size_t end = o.err.find(eol, start);
  ASSERT_NE(end, std::string::npos) << o.err;
  const std::string report = o.err.substr(start, end - start);
  EXPECT_NE(report.find("out.txt"), std::string::npos) << report;
  const std::string tail = "; script line 6)";
  ASSERT_GT(report.size(), head.size() + tail.size()) << report;
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << report;
  std::error_code ignored;
  std::filesystem::remove_all(o.dir, ignored);
}

// A reader that goes away (`vexor | head -1`) ends the run as it ends the other writers of a
// pipeline: no further word, the running commands ended, the generated files deleted, and a
// death by SIGPIPE. The pipe is closed after the first line (vexor's own, written as the block
// starts); a command of the block then ends and its output goes into the pipe while the other
// command still runs.
TEST(ClosedOutput, EndsTheRunQuietlyByThePipeSignal) {
  if (WindowsMode()) GTEST_SKIP() << "POSIX pipes";
  std::string dir = (std::filesystem::temp_directory_path() / "vexor-pipe-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::ofstream(dir + "/vexor")
      << ("[BUILD]\n<< createfile: gen.txt >>\n<< parallel >>\n"
          "echo $$ > pid.txt; exec sleep 30\nsleep 1; echo late\n<< endparallel >>\n"
          "echo never > never.txt\n[gen.txt]\ncontent\n");
  int outPipe[2], errPipe[2];
  ASSERT_EQ(pipe(outPipe), 0);
  ASSERT_EQ(pipe(errPipe), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  std::string binary = VEXOR_BINARY, jobs = "-p:2", into = "-C:" + dir;
  char* argv[] = {binary.data(), into.data(), jobs.data(), nullptr};
  pid_t child = 0;
  int rc = posix_spawn(&child, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  ASSERT_EQ(rc, 0);
  // The first line, then the reader goes.
  std::string first;
  for (char c; first.find('\n') == std::string::npos && read(outPipe[0], &c, 1) == 1;)
    first += c;
  close(outPipe[0]);
  EXPECT_EQ(first, "vexor: Entering directory '" + dir + "'\n");
  std::string err;
  char chunk[512];
  for (ssize_t n; (n = read(errPipe[0], chunk, sizeof chunk)) > 0;)
    err.append(chunk, static_cast<std::size_t>(n));
  close(errPipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << ": " << err;
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
  EXPECT_EQ(err, "");
  namespace fs = std::filesystem;
  EXPECT_FALSE(fs::exists(dir + "/gen.txt"));
  EXPECT_FALSE(fs::exists(dir + "/never.txt"));
  // The command that was still running has ended with the run.
  std::string pid;
  std::ifstream(dir + "/pid.txt") >> pid;
  ASSERT_FALSE(pid.empty());
  EXPECT_NE(kill(static_cast<pid_t>(std::stol(pid)), 0), 0) << "command " << pid << " still runs";
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

// A script that is a FIFO is read to its end, however slowly its writer gives it.
TEST(Script, AFifoIsReadUntilItsWriterCloses) {
  if (WindowsMode()) GTEST_SKIP() << "POSIX FIFOs";
  std::string pattern = (std::filesystem::temp_directory_path() / "vexor-fifo-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::string fifo = pattern + "/script.vxr";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Open for reading and writing (at once on Linux): a reader that stops early leaves the
  // writer neither waiting for a reader nor writing to none.
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const char* piece : {"[BUILD]\r\n", "echo one\r\n", "echo two\r\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ASSERT_GT(write(fd, piece, std::strlen(piece)), 0);
    }
    close(fd);
  });
  Outcome o = RunCase({.name = "fifo", .args = {fifo}, .scriptFile = ""});
  writer.join();
  EXPECT_EQ(o.out, ExpectedOut("one\ntwo\n" + Summary(2, 0))) << o.err;
  EXPECT_EQ(o.status, 0);
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  std::filesystem::remove_all(o.dir, ignored);
}

}  // namespace
}  // namespace e2e
