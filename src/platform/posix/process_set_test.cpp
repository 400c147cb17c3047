#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "kit/environment_setting.h"
#include "kit/test_support.h"
#include "platform/platform.h"
#include "platform/posix/spawn.h"
#include "platform/process_set_test.h"

namespace vexor::platform {

namespace process_test {

std::string Own(const ShellText& text) {
  return text.posix;
}

std::string InShell(const ShellText& text) {
  return "/bin/sh -c  " + text.posix;
}

}  // namespace process_test

namespace {

std::string Sh(const std::string& text) {
  return process_test::InShell({text, ""});
}

using kit::EnvironmentSetting;

// The jobserver offered is made when the first command starts, which finds it named in its
// MAKEFLAGS: an offer whose commands never start makes nothing, and the end removes it.
TEST(ProcessSet, AnOfferedJobserverIsMadeAtTheFirstStart) {
  kit::TempDir dir;
  const std::string temporary = dir.Path("tmp");
  ASSERT_EQ(::mkdir(temporary.c_str(), 0700), 0);
  EnvironmentSetting tmpdir("TMPDIR", temporary);
  EnvironmentSetting makeflags("MAKEFLAGS", std::nullopt);
  {
    ProcessSet unused;
    EXPECT_EQ(unused.OfferJobs(4), "");
    EXPECT_EQ(kit::DirectoryNames(temporary), "");
  }
  EXPECT_EQ(kit::DirectoryNames(temporary), "");
  ProcessSet set;
  set.OfferJobs(4);
  EXPECT_EQ(kit::DirectoryNames(temporary), "");
  set.Start(
      Sh("for w in $MAKEFLAGS; do case $w in --jobserver-auth=fifo:*) "
         "test -p \"${w#*fifo:}\" && echo \"$w\";; -j*) echo \"$w\";; esac; done"));
  std::optional<ProcessSet::Ended> done = set.Wait(true);
  ASSERT_TRUE(done);
  const std::string names = kit::DirectoryNames(temporary);
  EXPECT_EQ(names.rfind("vexor-jobs-", 0), 0u) << names;
  EXPECT_EQ(kit::TakeAll(done->out),
            "-j4\n--jobserver-auth=fifo:" + temporary + "/" + names + "/fifo\n");
  set.EndJobs();
  EXPECT_EQ(kit::DirectoryNames(temporary), "");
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
          // Only the descriptors free before the start count: the process may hold some of
          // the numbers above the first free one already (a shell's inherited ones).
          std::vector<int> free;
          for (int fd = first; fd < first + room; ++fd) {
            if (::fcntl(fd, F_GETFD) < 0) free.push_back(fd);
          }
          set.Start(Sh("true"));
          auto done = set.Wait(true);
          bool closed = true;
          for (int fd : free)
            closed = closed && ::fcntl(fd, F_GETFD) < 0;
          std::_Exit(done && done->exitCode == kCannotStart && closed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "room for " << room << " descriptors";
  }
}

}  // namespace
}  // namespace vexor::platform
