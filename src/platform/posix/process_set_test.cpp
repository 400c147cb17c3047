#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "kit/test_support.h"
#include "platform/platform.h"
#include "platform/posix/spawn.h"

namespace vexor::platform {
namespace {

/// Every command of `set`, waited for, as "id:code:[out][err]" by id.
std::map<std::uint64_t, std::string> WaitAll(ProcessSet& set) {
  std::map<std::uint64_t, std::string> ended;
  while (auto done = set.Wait(true))
    ended[done->id] = std::to_string(done->exitCode) + ":[" + kit::TakeAll(done->out) + "][" +
                      kit::TakeAll(done->err) + "]";
  return ended;
}

std::string Sh(const std::string& text) {
  return "/bin/sh -c  " + text;
}

TEST(ProcessSet, EachCommandsOutputComesWholeAndApart) {
  ProcessSet set;
  std::uint64_t a = set.Start(Sh("for i in 1 2 3; do echo a$i; echo e$i >&2; sleep 0.01; done"));
  std::uint64_t b = set.Start(Sh("for i in 1 2 3; do echo b$i; sleep 0.01; done; exit 3"));
  std::uint64_t c = set.Start("/no/such/program -c  exit 0");
  std::uint64_t d = set.Start(Sh("cat; echo read $?"));  // standard input is the null device
  EXPECT_EQ(set.Running(), 4u);
  auto ended = WaitAll(set);
  EXPECT_EQ(ended[a], "0:[a1\na2\na3\n][e1\ne2\ne3\n]");
  EXPECT_EQ(ended[b], "3:[b1\nb2\nb3\n][]");
  EXPECT_EQ(ended[c], "127:[][]");
  EXPECT_EQ(ended[d], "0:[read 0\n][]");
  EXPECT_EQ(set.Running(), 0u);
  EXPECT_FALSE(set.Wait(true).has_value());
}

// The first command can only end once the second has run: the two run at the same time.
TEST(ProcessSet, CommandsRunSideBySide) {
  kit::TempDir dir;
  std::string flag = dir.Path("flag");
  ProcessSet set;
  std::uint64_t waiter = set.Start(Sh("i=0; while [ ! -e '" + flag +
                                      "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done; "
                                      "[ -e '" +
                                      flag + "' ]"));
  std::uint64_t maker = set.Start(Sh("sleep 0.05; : > '" + flag + "'"));
  auto ended = WaitAll(set);
  EXPECT_EQ(ended[waiter], "0:[][]");
  EXPECT_EQ(ended[maker], "0:[][]");
}

TEST(ProcessSet, WaitWithoutBlockingAnswersAtOnce) {
  kit::TempDir dir;
  std::string go = dir.Path("go");
  ProcessSet set;
  std::uint64_t id = set.Start(Sh("while [ ! -e '" + go + "' ]; do sleep 0.01; done; echo gone"));
  EXPECT_FALSE(set.Wait(false).has_value());
  EXPECT_EQ(set.Running(), 1u);
  dir.File("go", "");
  auto done = set.Wait(true);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->id, id);
  EXPECT_EQ(kit::TakeAll(done->out), "gone\n");
}

// A process the command left behind keeps the pipe open; the command has ended all the same.
TEST(ProcessSet, AnEndedCommandIsNotHeldByWhatItLeftRunning) {
  kit::TempDir dir;
  std::string pid = dir.Path("pid");
  ProcessSet set;
  set.Start(Sh("sleep 60 & echo $! > '" + pid + "'; echo started"));
  auto done = set.Wait(true);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(kit::TakeAll(done->out), "started\n");
  ::kill(std::stoi(kit::ReadWhole(pid)), SIGKILL);
}

TEST(ProcessSet, LongOutputPassesThroughWhole) {
  ProcessSet set;
  set.Start(
      Sh("head -c 3000000 /dev/zero | tr '\\0' a; head -c 2500000 /dev/zero | tr '\\0' b >&2"));
  auto done = set.Wait(true);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(kit::TakeAll(done->out), std::string(3000000, 'a'));
  EXPECT_EQ(kit::TakeAll(done->err), std::string(2500000, 'b'));
}

/// What the descriptors above 2 that every child inherits from this process stand for: those
/// this process got without close-on-exec from whoever started it.
std::set<std::string> InheritedFromOutside() {
  std::set<std::string> targets;
  for (int fd = 3; fd < 1024; ++fd) {
    int flags = ::fcntl(fd, F_GETFD);
    if (flags < 0 || (flags & FD_CLOEXEC) != 0) continue;
    char target[256];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    if (n > 0) targets.insert(std::string(target, static_cast<std::size_t>(n)));
  }
  return targets;
}

// A command holds its standard streams and nothing of vexor's, nor of the other commands.
TEST(ProcessSet, NoDescriptorLeaksIntoACommand) {
  kit::TempDir dir;
  std::string go = dir.Path("go");
  ProcessSet set;
  std::uint64_t holder = set.Start(Sh("while [ ! -e '" + go + "' ]; do sleep 0.01; done"));
  // The shell keeps a copy of its standard input as a descriptor of its own.
  std::uint64_t lister =
      set.Start(Sh("for f in /proc/$$/fd/*; do case ${f##*/} in [012]) ;; *) readlink $f;; "
                   "esac; done"));
  auto done = set.Wait(true);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->id, lister);
  std::set<std::string> allowed = InheritedFromOutside();
  allowed.insert("/dev/null");
  std::istringstream lines(kit::TakeAll(done->out));
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(allowed.count(line), 1u) << line << " leaked into the command";
  dir.File("go", "");
  done = set.Wait(true);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->id, holder);
}

// With descriptors for only one of a command's two pipes, the command cannot start: it ends at
// once as such, and the pipe that was opened is closed again, in each order of the two.
TEST(ProcessSet, ACommandWithoutDescriptorsCannotStartAndLeavesNoneOpen) {
  for (int room : {1, 3}) {
    EXPECT_EXIT(
        {
          ProcessSet set;
          set.Start(Sh("true"));  // opens what the set keeps for every command
          while (set.Wait(true)) {
          }
          const int first = ::dup(0);
          ::close(first);
          rlimit limit{};
          ::getrlimit(RLIMIT_NOFILE, &limit);
          limit.rlim_cur = static_cast<rlim_t>(first + room);
          ::setrlimit(RLIMIT_NOFILE, &limit);
          set.Start(Sh("true"));
          auto done = set.Wait(true);
          bool closed = true;
          for (int fd = first; fd < first + room; ++fd)
            closed = closed && ::fcntl(fd, F_GETFD) < 0;
          std::_Exit(done && done->exitCode == kCannotStart && closed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "room for " << room << " descriptors";
  }
}

}  // namespace
}  // namespace vexor::platform
