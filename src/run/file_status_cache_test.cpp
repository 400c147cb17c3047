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

}  // namespace
}  // namespace vexor
