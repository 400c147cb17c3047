#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "kit/environment_setting.h"
#include "kit/test_support.h"
#include "platform/platform.h"
#include "platform/posix/child_ends.h"

namespace vexor::platform {
namespace {

// Each way of starting a child searches PATH itself, and must pass over what a shell passes
// over: a file that may not run and a directory of the program's name; a file that may not run
// is all there is, then nothing runs.
TEST(StartChild, TheProgramIsSearchedForOnPathAsAShellDoes) {
  kit::TempDir dir;
  for (const char* sub : {"skip", "dirs", "dirs/prog", "run"})
    ASSERT_EQ(::mkdir(dir.Path(sub).c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.File("skip/prog", "#!/bin/sh\nexit 5\n").c_str(), 0644), 0);
  ASSERT_EQ(::chmod(dir.File("run/prog", "#!/bin/sh\nexit 7\n").c_str(), 0755), 0);
  const std::string skip = dir.Path("skip"), dirs = dir.Path("dirs"), run = dir.Path("run");
  struct {
    const char* name;
    std::string path;
    std::uint32_t code;
  } cases[] = {
      {"past a file that may not run and a directory", skip + ':' + dirs + ':' + run, 7},
      {"a file that may not run alone", skip, 127},
      {"a directory alone", dirs, 127},
      {"no such directory first", dir.Path("none") + ':' + run, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::EnvironmentSetting path("PATH", c.path);
    EXPECT_EQ(LaunchProcess("prog -c  exit 0"), c.code);
  }
}

// Where a child's end is seen through SIGCHLD, a caller that sets SIGCHLD's action between two
// starts must not leave the set waiting for ever: the next start notes ends again.
TEST(StartChild, CommandsAreWaitedForAfterSomeoneElseSetChildEndsAction) {
  EXPECT_EXIT(
      {
        ::alarm(20);  // a wait that never ends fails the test
        ProcessSet set;
        set.Start("/bin/sh -c  exit 2");
        auto first = set.Wait(true);
        ::signal(SIGCHLD, SIG_DFL);
        set.Start("/bin/sh -c  exit 3");
        auto second = set.Wait(true);
        std::_Exit(first && first->exitCode == 2 && second && second->exitCode == 3 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The pipe of child ends holds a note as soon as it starts noting, for a child that ended
// before (a start that found no process descriptor watches only after it), and one for every
// end from then on.
TEST(ChildEnds, NoteAtTheStartAndAtEachEnd) {
  EXPECT_EXIT(
      {
        bool atStart = WatchChildEnds() >= 0 && TakeChildEnds();
        bool quiet = !TakeChildEnds();
        bool atEnd = LaunchProcess("/bin/sh -c  exit 0") == 0 && TakeChildEnds();
        ::signal(SIGCHLD, SIG_DFL);
        bool again = WatchChildEnds() >= 0 && TakeChildEnds();
        std::_Exit(atStart && quiet && atEnd && again ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vexor::platform
