#include <signal.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/test_support.h"
#include "platform/platform.h"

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
  EXPECT_EXIT(ExitProcess(3), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(ExitProcess(256), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ExitProcess(0xFFFFFFFFu), ::testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace vexor::platform
