#include "run/file_status_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kit/fake_host.h"

namespace vexor {
namespace {

TEST(FileStatusCacheTest, AsksTheHostOncePerPathUntilForgotten) {
  kit::FakeHost host;
  host.PutAt("a", "", 7);
  FileStatusCache cache(host);

  EXPECT_EQ(cache.FileTime("a"), std::optional<std::uint64_t>(7));
  EXPECT_EQ(cache.FileTime("gone"), std::nullopt);
  EXPECT_EQ(host.fileTimeCalls, 2u);

  // Remembered answers, a missing file's included, even after the files change.
  host.PutAt("a", "", 9);
  host.Put("gone", "");
  EXPECT_EQ(cache.FileTime("a"), std::optional<std::uint64_t>(7));
  EXPECT_EQ(cache.FileTime("gone"), std::nullopt);
  EXPECT_EQ(host.fileTimeCalls, 2u);

  // Keys are paths as written: the same file under another name is asked about anew.
  EXPECT_EQ(cache.FileTime("/work/a"), std::optional<std::uint64_t>(9));
  EXPECT_EQ(host.fileTimeCalls, 3u);

  cache.Forget();
  EXPECT_EQ(cache.FileTime("a"), std::optional<std::uint64_t>(9));
  EXPECT_TRUE(cache.FileTime("gone").has_value());
  EXPECT_EQ(host.fileTimeCalls, 5u);
}

TEST(FileStatusCacheTest, ManyPathsStayDistinctAcrossGrowthAndForget) {
  kit::FakeHost host;
  for (int i = 0; i < 1000; i += 2)
    host.PutAt("d/f" + std::to_string(i), "", static_cast<std::uint64_t>(i + 1));
  FileStatusCache cache(host);
  // The first round doubles the table from 64 slots to 2048, as 1000 entries may fill at most
  // half. The second reuses those 2048 slots, which Forget must have freed.
  for (int round = 0; round < 2; ++round) {
    // The second pass is answered from memory, so the count ends at 1000, then 2000.
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < 1000; ++i) {
        const std::optional<std::uint64_t> expected =
            i % 2 == 0 ? std::optional<std::uint64_t>(i + 1) : std::nullopt;
        ASSERT_EQ(cache.FileTime("d/f" + std::to_string(i)), expected) << i;
      }
    }
    EXPECT_EQ(host.fileTimeCalls, 1000u * (round + 1));
    cache.Forget();
  }
}

// Every host operation that may change a file or the current directory makes the next answer
// come from the host again, without the cache being told: a stale answer would run or pass over
// the wrong line.
TEST(FileStatusCacheTest, SeesAChangeThroughEachHostOperation) {
  struct Case {
    const char* name;
    std::function<void(kit::FakeHost&)> change;
    std::optional<std::uint64_t> after;  ///< what "a" is after the change
    bool startsFirst = false;  ///< a command that writes "a" when it ends was started before
  };
  std::string detail;
  const Case cases[] = {
      {"WriteFile", [](kit::FakeHost& h) { h.WriteFile("a", "x"); }, 1},
      {"DeleteFile", [](kit::FakeHost& h) { h.DeleteFile("a"); }, std::nullopt},
      {"AppendRecord", [&](kit::FakeHost& h) { h.AppendRecord("a", "x", detail); }, 1},
      {"RewriteUnlessBusy",
       [](kit::FakeHost& h) {
         h.RewriteUnlessBusy("a", [] { return std::optional<std::string>("x"); });
       },
       1},
      {"MarkFileOld", [](kit::FakeHost& h) { h.MarkFileOld("a"); }, kit::FakeHost::kOldTime},
      {"ChangeDirectory", [](kit::FakeHost& h) { h.ChangeDirectory("sub"); }, 20},
      {"LaunchProcess", [](kit::FakeHost& h) { h.LaunchProcess("touch a"); }, 30},
      // A started command may write while it runs.
      {"StartProcess",
       [](kit::FakeHost& h) {
         h.StartProcess("true");
         h.PutAt("a", "", 30);
       },
       30},
      {"WaitForProcess", [](kit::FakeHost& h) { h.WaitForProcess(true); }, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::FakeHost host;
    host.directories.insert("/work/sub");
    host.PutAt("a", "", 10);
    host.PutAt("/work/sub/a", "", 20);
    host.onEnd = [&host](const std::string& line) {
      if (line == "touch a") host.PutAt("a", "", 30);
    };
    if (c.startsFirst) host.StartProcess("touch a");
    FileStatusCache cache(host);
    EXPECT_EQ(cache.FileTime("a"), std::optional<std::uint64_t>(10));
    c.change(host);
    EXPECT_EQ(cache.FileTime("a"), c.after);
  }
}

}  // namespace
}  // namespace vexor
