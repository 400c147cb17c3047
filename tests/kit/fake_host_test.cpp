#include "kit/fake_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// Commands that run at once end in the order of their scripted ends, the earlier started on a
// tie; the clock follows the ends, and what a command does happens when it ends.
TEST(FakeHost, WaitsEndCommandsInTheOrderOfTheirEnds) {
  FakeHost host;
  host.durations = {5, 1, 3, 1};
  host.exitCodes = {10, 11, 12, 13};
  std::vector<std::string> done;
  host.onEnd = [&](const std::string& line) {
    done.push_back(line + "@" + std::to_string(host.milliseconds));
  };
  const FakeHost::ProcessHandle a = host.StartProcess("a");
  const FakeHost::ProcessHandle b = host.StartProcess("b");
  const FakeHost::ProcessHandle c = host.StartProcess("c");
  EXPECT_EQ(host.launched, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(done.empty());

  FakeHost::Ended first = host.WaitForAnyProcess();
  EXPECT_EQ(first.id, b);
  EXPECT_EQ(first.exitCode, 11u);
  // Started at 1 with a duration of 1, d ends at 2, before c (3) and with nothing to tie.
  const FakeHost::ProcessHandle d = host.StartProcess("d");
  std::vector<FakeHost::ProcessHandle> order;
  for (int i = 0; i < 3; ++i)
    order.push_back(host.WaitForAnyProcess().id);
  EXPECT_EQ(order, (std::vector<FakeHost::ProcessHandle>{d, c, a}));
  EXPECT_EQ(done, (std::vector<std::string>{"b@1", "d@2", "c@3", "a@5"}));
  EXPECT_EQ(host.milliseconds, 5u);
}

TEST(FakeHost, TiesEndInStartOrderAndLaunchWaitsForItsOwnCommand) {
  FakeHost host;
  host.durations = {2, 2};
  const FakeHost::ProcessHandle first = host.StartProcess("first");
  const FakeHost::ProcessHandle second = host.StartProcess("second");
  EXPECT_EQ(host.WaitForAnyProcess().id, first);
  EXPECT_EQ(host.WaitForAnyProcess().id, second);

  host.exitCodes = {7};
  EXPECT_EQ(host.LaunchProcess("alone"), 7u);
  EXPECT_EQ(host.milliseconds, 3u);
}

}  // namespace
}  // namespace kit
