/*
 * Runs the cache against a fake host whose call counter tells remembered answers from fresh ones.
 * One test changes files behind the cache to show that answers hold until Forget; the other asks
 * for enough paths to grow the table, then fills it again.
 */
#include "run/file_status_cache.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vexor
