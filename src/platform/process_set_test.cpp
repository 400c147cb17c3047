// The process-set tests of both halves, each command written for both shells.

#include "platform/process_set_test.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "kit/test_support.h"

namespace vexor::platform::process_test {

std::map<std::uint64_t, std::string> WaitAll(ProcessSet& set) {
  std::map<std::uint64_t, std::string> ended;
  while (auto done = set.Wait(true))
    ended[done->id] = std::to_string(done->exitCode) + ":[" + kit::TakeAll(done->out) + "][" +
                      kit::TakeAll(done->err) + "]";
  return ended;
}

namespace {

// Both streams of a command, its exit code, a program that does not exist, and a standard
// input that is the null device: each command's ending comes whole and apart from the others'.
TEST(ProcessSet, EachCommandsOutputComesWholeAndApart) {
  const struct {
    std::string line;
    std::string ended;
  } commands[] = {
      {InShell({"for i in 1 2 3; do echo a$i; echo e$i >&2; sleep 0.01; done",
                "echo a1& echo e1 1>&2& echo a2"}),
       Own({"0:[a1\na2\na3\n][e1\ne2\ne3\n]", "0:[a1\r\na2\r\n][e1 \r\n]"})},
      {InShell({"for i in 1 2 3; do echo b$i; sleep 0.01; done; exit 3", "echo b& exit 3"}),
       Own({"3:[b1\nb2\nb3\n][]", "3:[b\r\n][]"})},
      {Own({"/no/such/program -c  exit 0", "C:\\no\\such\\program.exe /c  exit 0"}),
       Own({"127:[][]", "9009:[][]"})},
      {InShell({"cat; echo read $?", "more"}), Own({"0:[read 0\n][]", "0:[][]"})},
  };
  ProcessSet set;
  std::vector<std::uint64_t> ids;
  for (const auto& command : commands)
    ids.push_back(set.Start(command.line));
  EXPECT_EQ(set.Running(), std::size(commands));
  auto ended = WaitAll(set);
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    SCOPED_TRACE(commands[i].line);
    EXPECT_EQ(ended[ids[i]], commands[i].ended);
  }
  EXPECT_EQ(set.Running(), 0u);
  EXPECT_FALSE(set.Wait(true).has_value());
}

// The first command can only end once the second has run: the two run at the same time.
TEST(ProcessSet, CommandsRunSideBySide) {
  kit::TempDir dir;
  const std::string flag = dir.Path("flag");
  ProcessSet set;
  std::uint64_t waiter = set.Start(InShell(
      {"i=0; while [ ! -e '" + flag + "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done; " +
           "[ -e '" + flag + "' ]",
       "for /l %i in (1,1,60) do @if not exist \"" + flag +
           "\" ping -n 2 127.0.0.1 >nul& if exist \"" + flag + "\" (exit 0) else exit 1"}));
  std::uint64_t maker = set.Start(InShell(
      {"sleep 0.05; : > '" + flag + "'", "ping -n 2 127.0.0.1 >nul& echo x>\"" + flag + "\""}));
  auto ended = WaitAll(set);
  EXPECT_EQ(ended[waiter], "0:[][]");
  EXPECT_EQ(ended[maker], "0:[][]");
}

// A process the command left behind keeps the pipe open; the command has ended all the same.
TEST(ProcessSet, AnEndedCommandIsNotHeldByWhatItLeftRunning) {
  kit::TempDir dir;
  const std::string pid = dir.Path("pid");
  ProcessSet set;
  set.Start(InShell({"sleep 60 & echo $! > '" + pid + "'; echo started",
                     "start /b ping -n 60 127.0.0.1 >nul& echo started"}));
  auto done = set.Wait(true);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(kit::TakeAll(done->out), Own({"started\n", "started\r\n"}));
  // What the POSIX command left goes; cmd.exe's ends by itself.
  set.Start(InShell({"kill -9 $(cat '" + pid + "')", "rem"}));
  WaitAll(set);
}

TEST(ProcessSet, LongOutputPassesThroughWhole) {
  kit::TempDir dir;
  const std::string out(3000000, 'a'), err(2500000, 'b');
  const std::string outFile = dir.File("out.txt", out), errFile = dir.File("err.txt", err);
  ProcessSet set;
  set.Start(InShell({"cat '" + outFile + "'; cat '" + errFile + "' >&2",
                     "type \"" + outFile + "\"& type \"" + errFile + "\" 1>&2"}));
  auto done = set.Wait(true);
  ASSERT_TRUE(done.has_value());
  const std::string gotOut = kit::TakeAll(done->out), gotErr = kit::TakeAll(done->err);
  EXPECT_EQ(gotOut.size(), out.size());
  EXPECT_EQ(gotOut, out);
  EXPECT_EQ(gotErr.size(), err.size());
  EXPECT_EQ(gotErr, err);
}

}  // namespace
}  // namespace vexor::platform::process_test
