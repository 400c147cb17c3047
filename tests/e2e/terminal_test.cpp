// The status line on a real terminal: vexor's standard output on a pty whose bytes are read as
// they come, beside the same run through a pipe.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

/// What vexor wrote on its terminal, all of it and what had come `snapshotMs` after its start,
/// and its exit status.
struct OnTerminal {
  std::string bytes;
  std::string snapshot;
  int status = -1;
};

/// Runs vexor with `args` in `dir`, its standard output on a pty 60 columns wide that passes
/// bytes as they are (no LF made CR LF), TERM=xterm and `env` added; standard error goes to the
/// null device.
OnTerminal RunOnTerminal(const fs::path& dir, std::vector<std::string> args,
                         const std::vector<std::string>& env, int snapshotMs) {
  OnTerminal result;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
  const std::string slave = ptsname(master);
  const int slaveFd = open(slave.c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  tcgetattr(slaveFd, &raw);
  cfmakeraw(&raw);
  tcsetattr(slaveFd, TCSANOW, &raw);
  winsize size{};
  size.ws_col = 60;
  size.ws_row = 24;
  ioctl(slaveFd, TIOCSWINSZ, &size);

  std::vector<std::string> argv{VEXOR_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> environment{"COMSPEC=/bin/sh", "PATH=/usr/bin:/bin", "TERM=xterm"};
  environment.insert(environment.end(), env.begin(), env.end());
  std::vector<char*> argvp = NullTerminated(argv), envp = NullTerminated(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slaveFd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, master);
  posix_spawn_file_actions_addclose(&actions, slaveFd);
  pid_t child = 0;
  const int rc = posix_spawn(&child, argvp[0], &actions, nullptr, argvp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(slaveFd);
  if (rc == 0) {
    // Read until every writer of the slave has closed it: Linux then fails the read with EIO.
    const auto snapshotAt =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(snapshotMs);
    bool snapped = false;
    char buffer[4096];
    for (;;) {
      if (!snapped) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            snapshotAt - std::chrono::steady_clock::now());
        pollfd ready{master, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) {
          result.snapshot = result.bytes;
          snapped = true;
          continue;
        }
      }
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        result.bytes.append(buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  close(master);
  return result;
}

/// The summary's time field, whatever it is, as "TTTTTT".
std::string MaskSummaryTime(std::string bytes) {
  const std::string lead = "vexor [1.0.006] ";
  const std::size_t at = bytes.find(lead);
  if (at != std::string::npos && at + lead.size() + 6 <= bytes.size())
    bytes.replace(at + lead.size(), 6, "TTTTTT");
  return bytes;
}

/// The status line `text` as the terminal gets it, and its erasure.
std::string Shown(const std::string& text) {
  return "\r" + text + "\x1b[K";
}
const std::string kErased = "\r\x1b[K";

// At -p:2 the status line names the running command started last (by its guarded output's name
// when it has one), is rewritten at each wait, and is erased before each output and before the
// summary; after output that does not end its line it waits for one that does. Through a pipe
// the same run writes exactly the bytes it always wrote.
TEST(Terminal, TheStatusLineIsRewrittenAndErasedBeforeEveryOutput) {
  if (WindowsMode()) GTEST_SKIP() << "a POSIX pty";
  // The second ends first and frees its slot for the third, then the third ends (at 0.5 s),
  // then the first (at 1.5 s), which prints nothing; at 1 s the terminal shows the line.
  const std::string kThree =
      "[BUILD]\r\n<< parallel >>\r\nsleep 1.5\r\nsleep 0.1; echo second\r\n"
      "@third.txt\r\nsleep 0.4; echo third; echo made > third.txt\r\n<< endparallel >>\r\n";
  const std::string kPartial =
      "[BUILD]\r\n<< parallel >>\r\nsleep 0.5; echo late\r\nsleep 0.1; printf partial\r\n"
      "<< endparallel >>\r\n";
  auto summary = [](int processes) {
    return "\nvexor [1.0.006] TTTTTTs\nProcesses Launched :" + std::to_string(processes) +
           "\nProcess Errors     :0\n";
  };
  struct {
    const char* name;
    std::string script;
    std::vector<std::string> env;
    std::string piped;
    std::string shown;
    std::optional<std::string> atOneSecond;  ///< nullopt: the run has ended by then
  } cases[] = {
      {"the default format",
       kThree,
       {},
       "second\nthird\n" + summary(3),
       Shown("[0/2] sleep 0.1; echo second") + kErased + "second\n" + Shown("[1/3] third.txt") +
           kErased + "third\n" + Shown("[2/3] sleep 1.5") + kErased + summary(3),
       Shown("[0/2] sleep 0.1; echo second") + kErased + "second\n" + Shown("[1/3] third.txt") +
           kErased + "third\n" + Shown("[2/3] sleep 1.5")},
      {"VEXOR_STATUS",
       kThree,
       {"VEXOR_STATUS=%r of %s: "},
       "second\nthird\n" + summary(3),
       Shown("2 of 2: sleep 0.1; echo second") + kErased + "second\n" + Shown("2 of 3: third.txt") +
           kErased + "third\n" + Shown("1 of 3: sleep 1.5") + kErased + summary(3),
       Shown("2 of 2: sleep 0.1; echo second") + kErased + "second\n" + Shown("2 of 3: third.txt") +
           kErased + "third\n" + Shown("1 of 3: sleep 1.5")},
      {"an empty VEXOR_STATUS",
       kThree,
       {"VEXOR_STATUS="},
       "second\nthird\n" + summary(3),
       "second\nthird\n" + summary(3),
       "second\nthird\n"},
      {"output without its line end",
       kPartial,
       {},
       "partiallate\n" + summary(2),
       Shown("[0/2] sleep 0.1; printf partial") + kErased + "partiallate\n" + summary(2),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome piped = RunCase({.name = c.name, .script = c.script, .args = {"-p:2"}, .env = c.env});
    EXPECT_EQ(piped.out, c.piped);
    ASSERT_FALSE(piped.dir.empty());
    fs::remove(fs::path(piped.dir) / "third.txt");
    const OnTerminal shown = RunOnTerminal(piped.dir, {"-p:2"}, c.env, 1000);
    EXPECT_EQ(MaskSummaryTime(shown.bytes), c.shown);
    if (c.atOneSecond) {
      EXPECT_EQ(shown.snapshot, *c.atOneSecond);
    }
    EXPECT_EQ(shown.status, 0);
    std::error_code ignored;
    fs::remove_all(piped.dir, ignored);
  }
}

}  // namespace
}  // namespace e2e
