#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kit/environment_setting.h"
#include "kit/test_support.h"
#include "platform/platform.h"
#include "platform/posix/spawn.h"

namespace vexor::platform {
namespace {

TEST(LaunchProcess, ExitCodes) {
  struct {
    const char* line;
    std::uint32_t code;
  } cases[] = {
      {"/bin/sh -c  exit 0", 0},
      {"/bin/sh -c  exit 3", 3},
      {"/bin/sh -c  kill -TERM $$", 128 + 15},
      {"/no/such/program -c  exit 0", 127},
      {" -c  exit 0", 127},
      {"", 127},
      {"/bin/sh -e -c \"exit 5\"", 5},  // no switch second: split at blanks, quotes group
      {"\"/bin/sh\" -c  exit 4", 4},
      {"sh -c  exit 6", 6},  // found on PATH
      {"vexor-no-such-program -c  exit 0", 127},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LaunchProcess(c.line), c.code);
  }
}

TEST(LaunchProcess, TheTextAfterTheSwitchReachesTheShellWhole) {
  kit::TempDir dir;
  std::string out = dir.Path("out.txt");
  ASSERT_EQ(LaunchProcess("/bin/sh -c  printf '%s|' \"a  b\" c > '" + out + "'"), 0u);
  std::string content, detail;
  ASSERT_EQ(ReadWholeFile(out, content, detail), FileStatus::kOk);
  EXPECT_EQ(content, "a  b|c|");
}

// A line goes to the shell when the shell could read it otherwise than as blank-separated words
// naming a program and its arguments.
TEST(DirectWords, OnlySimpleCommandsUnderTheDefaultShellSkipIt) {
  using Words = std::vector<std::string>;
  struct {
    const char* name;
    Words shellForm;
    Words words;  // empty: the shell runs it
  } cases[] = {
      {"program and arguments",
       {"/bin/sh", "-c", " cc -c a.c -o a.o"},
       {"cc", "-c", "a.c", "-o", "a.o"}},
      {"blanks and tabs separate, repeated", {"/bin/sh", "-c", "  ls\t -l  "}, {"ls", "-l"}},
      {"a path as the program", {"/bin/sh", "-c", " ./tool x"}, {"./tool", "x"}},
      {"= after the program", {"/bin/sh", "-c", " cc -DX=1 a.c"}, {"cc", "-DX=1", "a.c"}},
      {"bytes of other words kept",
       {"/bin/sh", "-c", " cp a-b.c %+,@:.c"},
       {"cp", "a-b.c", "%+,@:.c"}},
      {"a built-in as a later word", {"/bin/sh", "-c", " nice echo"}, {"nice", "echo"}},
      {"a word that only starts as a built-in", {"/bin/sh", "-c", " testing"}, {"testing"}},
      {"nothing but blanks", {"/bin/sh", "-c", "  "}, {}},
      {"an assignment first", {"/bin/sh", "-c", " CC=gcc make"}, {}},
      {"another shell", {"/bin/bash", "-c", " ls"}, {}},
      {"another spelling of the shell", {"/bin//sh", "-c", " ls"}, {}},
      {"another switch", {"/bin/sh", "-e", " ls"}, {}},
      {"more words", {"/bin/sh", "-e", "-c", " ls"}, {}},
      {"a newline", {"/bin/sh", "-c", " ls\nrm x"}, {}},
      {"a carriage return", {"/bin/sh", "-c", " ls\r"}, {}},
      {"another control byte", {"/bin/sh", "-c", " ls\va"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DirectWords(c.shellForm), c.words);
  }
  for (char special : std::string("\"'\\`$#&;|<>()[]{}*?~!^")) {
    SCOPED_TRACE(std::string("special byte ") + special);
    EXPECT_EQ(DirectWords({"/bin/sh", "-c", std::string(" cc a") + special + "b"}), Words());
  }
  for (const char* first :
       {"!",      ".",       ":",        "[",        "[[",      "alias", "break",    "case",
        "cd",     "command", "continue", "do",       "echo",    "eval",  "exec",     "exit",
        "export", "false",   "for",      "function", "getopts", "hash",  "if",       "jobs",
        "kill",   "let",     "local",    "printf",   "pwd",     "read",  "readonly", "return",
        "set",    "shift",   "source",   "test",     "time",    "times", "trap",     "true",
        "type",   "ulimit",  "umask",    "unset",    "until",   "wait",  "while",    "{"}) {
    SCOPED_TRACE(std::string("shell word first: ") + first);
    EXPECT_EQ(DirectWords({"/bin/sh", "-c", std::string(" ") + first + " x"}), Words());
  }
}

/// What a command gives: its exit code, standard output and standard error.
struct Outcome {
  std::uint32_t code;
  std::string out, err;
};

Outcome RunInSet(const std::string& line) {
  ProcessSet set;
  set.Start(line);
  std::optional<ProcessSet::Ended> done = set.Wait(true);
  if (!done) return {~0u, {}, {}};
  return {done->exitCode, kit::TakeAll(done->out), kit::TakeAll(done->err)};
}

/// `text` run by /bin/sh as vexor runs it, beside the same text forced through the shell (its
/// name spelt otherwise): both must give the same code and bytes, the shell's name aside.
void ExpectAsTheShell(const std::string& text, std::uint32_t code) {
  Outcome direct = RunInSet("/bin/sh -c  " + text);
  Outcome shell = RunInSet("/bin//sh -c  " + text);
  for (std::size_t at; (at = shell.err.find("/bin//sh")) != std::string::npos;)
    shell.err.replace(at, 8, "/bin/sh");
  EXPECT_EQ(direct.code, code);
  EXPECT_EQ(shell.code, code);
  EXPECT_EQ(direct.out, shell.out);
  EXPECT_EQ(direct.err, shell.err);
}

// A program that is missing or may not run gives what the shell gives: its code and its one
// line naming the program on standard error. A file without "#!" is run by the shell.
TEST(DirectLaunch, OutcomesAreTheShells) {
  kit::TempDir dir;
  const std::string plain = dir.File("plain", "exit 3\n");
  ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
  const std::string script = dir.File("script", "echo from script \"$@\"; exit 4\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  const std::string tool = dir.File("tool", "#!/bin/sh\necho out \"$@\"; echo err >&2; exit 5\n");
  ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
  struct {
    std::string text;
    std::uint32_t code;
  } cases[] = {
      {"vexor-no-such-program a b", 127},
      {dir.Path("none/tool"), 127},
      {plain, 126},
      {dir.Path(""), 126},  // a directory
      {script + " a  b", 4},
      {tool + "\tx  y", 5},
      {"/bin/false", 1},
      {"ls -d " + dir.Path(""), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectAsTheShell(c.text, c.code);
  }
  Outcome missing = RunInSet("/bin/sh -c  vexor-no-such-program");
  EXPECT_NE(missing.err.find("vexor-no-such-program"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1) << missing.err;
}

// The program finds PWD as the shell would have left it: kept while it names the current
// directory (through a link too), else the current directory's path.
TEST(DirectLaunch, PwdIsSetAsTheShellSetsIt) {
  kit::TempDir dir;
  const std::string real = dir.Path("real"), link = dir.Path("link");
  ASSERT_EQ(::mkdir(real.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  std::string detail;
  const std::optional<std::string> before = CurrentDirectory(detail);
  ASSERT_TRUE(before) << detail;
  ASSERT_TRUE(ChangeDirectory(link, detail)) << detail;
  const std::string physical = *CurrentDirectory(detail);
  struct {
    const char* name;
    std::optional<std::string> pwd;
    std::string shown;
  } cases[] = {
      {"through the link", link, link},
      {"the physical path", physical, physical},
      {"another directory", std::string("/"), physical},
      {"relative", std::string("."), physical},
      {"unset", std::nullopt, physical},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::EnvironmentSetting pwd("PWD", c.pwd);
    ExpectAsTheShell("printenv PWD", 0);
    EXPECT_EQ(RunInSet("/bin/sh -c  printenv PWD").out, c.shown + "\n");
  }
  ASSERT_TRUE(ChangeDirectory(*before, detail)) << detail;
}

// A caller that ignores SIGCHLD would have the kernel reap every command before vexor waits.
TEST(PrepareProcess, CommandsAreWaitedForUnderACallerThatIgnoresChildEnds) {
  EXPECT_EXIT(
      {
        ::signal(SIGCHLD, SIG_IGN);
        PrepareProcess();
        ProcessSet set;
        set.Start("/bin/sh -c  echo out; exit 3");
        auto done = set.Wait(true);
        bool waited = done && done->exitCode == 3 && done->out.TakePiece() == "out\n";
        std::exit(waited && LaunchProcess("/bin/sh -c  exit 4") == 4 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ExitProcess, StatusIsClampedTo255) {
  // An exit status keeps only its low 8 bits, so an unclamped 256 would read as 0, success.
  EXPECT_EXIT(ExitProcess(3), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(ExitProcess(256), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ExitProcess(0xFFFFFFFFu), ::testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace vexor::platform
