#include "support/compile_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/fake_host.h"

namespace vexor {
namespace {

/// The entries as "directory: command", one a line.
std::string Rendered(const CompileWalkHost& walk) {
  std::string text;
  for (const CompileWalkHost::Entry& entry : walk.Entries())
    text += entry.directory + ": " + entry.compile.command + "\n";
  return text;
}

// A cd moves the walk's directory from the one before it, as the interpreter's would, and every
// compile launched or started is recorded with it; the inner host neither moves nor runs.
TEST(CompileWalkHost, RecordsEachCompileWithTheDirectoryItWouldRunIn) {
  kit::FakeHost inner;
  CompileWalkHost walk(inner, "sh /c");
  EXPECT_EQ(walk.LaunchProcess("sh /c gcc -c a.c"), 0u);
  EXPECT_TRUE(walk.ChangeDirectory("sub"));
  EXPECT_EQ(walk.LaunchProcess("sh /c echo not a compile"), 0u);
  const std::uint64_t first = walk.StartProcess("sh /c cc -c b.c");
  EXPECT_TRUE(walk.ChangeDirectory("deeper/"));
  EXPECT_TRUE(walk.ChangeDirectory("more"));
  const std::uint64_t second = walk.StartProcess("sh /c cl /c w.cpp");
  EXPECT_TRUE(walk.ChangeDirectory("/abs"));
  walk.LaunchProcess("sh /c gcc -c x.c");
  EXPECT_TRUE(walk.ChangeDirectory("D:\\src"));
  walk.LaunchProcess("sh /c gcc -c y.c");
  EXPECT_EQ(Rendered(walk),
            "/work: gcc -c a.c\n"
            "/work/sub: cc -c b.c\n"
            "/work/sub/deeper/more: cl /c w.cpp\n"
            "/abs: gcc -c x.c\n"
            "D:\\src: gcc -c y.c\n");
  // Started commands end at once, in start order, having succeeded without output.
  std::optional<EndedProcess> ended = walk.WaitForProcess(false);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->id, first);
  EXPECT_EQ(ended->exitCode, 0u);
  EXPECT_EQ(ended->out.TakePiece(), "");
  EXPECT_EQ(walk.WaitForProcess(true)->id, second);
  EXPECT_EQ(walk.WaitForProcess(true), std::nullopt);
  EXPECT_EQ(inner.cwd, "/work");
  EXPECT_TRUE(inner.launched.empty());
}

// Files are read from the inner host and never changed there.
TEST(CompileWalkHost, ReadsFilesAndChangesNone) {
  kit::FakeHost inner;
  inner.PutAt("old", "text", 5);
  CompileWalkHost walk(inner, "sh /c");
  EXPECT_EQ(walk.ReadFile("old"), "text");
  EXPECT_EQ(walk.FileTime("old"), std::optional<std::uint64_t>(5));
  walk.WriteFile("new", "x");
  std::string detail;
  EXPECT_TRUE(walk.AppendRecord("log", "x", detail));
  EXPECT_FALSE(walk.RewriteUnlessBusy("old", [] { return std::optional<std::string>("y"); }));
  EXPECT_FALSE(walk.MarkFileOld("old"));
  walk.DeleteFile("old");
  EXPECT_EQ(inner.files.size(), 1u);
  EXPECT_EQ(inner.files["/work/old"].content, "text");
  EXPECT_EQ(inner.files["/work/old"].time, 5u);
  EXPECT_TRUE(inner.deleted.empty());
}

}  // namespace
}  // namespace vexor
