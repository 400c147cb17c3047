// The shared log and the old file time, through the platform header alone: the same cases run
// natively and, in the Windows build, under wine.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "kit/test_support.h"
#include "platform/platform.h"

namespace vexor::platform {
namespace {

using kit::ReadWhole;

TEST(SharedLogTest, AppendsRecordsCreatingTheFile) {
  kit::TempDir dir;
  const std::string log = dir.Path("log");
  std::string detail;
  ASSERT_EQ(AppendRecord(log, "one\n", detail), FileStatus::kOk) << detail;
  ASSERT_EQ(AppendRecord(log, "two\n", detail), FileStatus::kOk) << detail;
  EXPECT_EQ(ReadWhole(log), "one\ntwo\n");
  EXPECT_EQ(AppendRecord(dir.Path("no/such/dir/log"), "x\n", detail), FileStatus::kOpenFailure);
  EXPECT_NE(detail, "");
}

// A record cut short by a crash, whoever read the log before: the next append never completes
// it, but starts on a line of its own after a CR LF that marks the stub.
TEST(SharedLogTest, AnAppendAfterATornRecordStartsOnAFreshLine) {
  kit::TempDir dir;
  const std::string log = dir.File("log", "head\nc\t1\tout\tcc -c o");
  std::string detail;
  ASSERT_EQ(AppendRecord(log, "c\t1\tout\tcc\n", detail), FileStatus::kOk) << detail;
  ASSERT_EQ(AppendRecord(log, "next\n", detail), FileStatus::kOk) << detail;
  EXPECT_EQ(ReadWhole(log), "head\nc\t1\tout\tcc -c o\r\nc\t1\tout\tcc\nnext\n");
}

TEST(SharedLogTest, RewritesUnderTheExclusiveLockUnlessBusy) {
  kit::TempDir dir;
  const std::string log = dir.File("log", "a\nb\n");
  std::string detail;
  RewriteStatus inner = RewriteStatus::kFailed;
  const RewriteStatus outer = RewriteUnlessBusy(
      log,
      [&]() -> std::optional<std::string> {
        // While this rewrite holds the lock, a second one must find it busy.
        std::string innerDetail;
        inner = RewriteUnlessBusy(
            log, [] { return std::optional<std::string>("lost\n"); }, innerDetail);
        return ReadWhole(log) + "c\n";
      },
      detail);
  EXPECT_EQ(outer, RewriteStatus::kRewritten) << detail;
  EXPECT_EQ(inner, RewriteStatus::kBusy);
  EXPECT_EQ(ReadWhole(log), "a\nb\nc\n");
  // After the rewrite the lock is free again, and appends go to the new file.
  ASSERT_EQ(AppendRecord(log, "d\n", detail), FileStatus::kOk) << detail;
  EXPECT_EQ(RewriteUnlessBusy(
                log, [] { return std::optional<std::string>(); }, detail),
            RewriteStatus::kUnchanged);
  EXPECT_EQ(ReadWhole(log), "a\nb\nc\nd\n");
  EXPECT_EQ(RewriteUnlessBusy(
                dir.Path("missing"), [] { return std::optional<std::string>(); }, detail),
            RewriteStatus::kFailed);
  // Windows keeps the lock on a companion file; nothing else is left behind.
  const std::string names = kit::DirectoryNames(dir.Path(""));
  EXPECT_TRUE(names == "log" || names == "log log.lock") << names;
}

TEST(SharedLogTest, ReadsAFileInBoundedPieces) {
  kit::TempDir dir;
  std::string content;
  for (int i = 0; content.size() < 200000; ++i)
    content += "record " + std::to_string(i) + "\n";
  const std::string file = dir.File("log", content);
  std::string read, detail;
  std::size_t pieces = 0, largest = 0;
  ASSERT_EQ(ReadFileInPieces(
                file,
                [&](std::string_view piece) {
                  read += piece;
                  ++pieces;
                  largest = std::max(largest, piece.size());
                },
                detail),
            FileStatus::kOk)
      << detail;
  EXPECT_EQ(read, content);
  EXPECT_GE(pieces, 4u);
  EXPECT_LE(largest, 65536u);
  EXPECT_EQ(ReadFileInPieces(
                dir.Path("missing"), [](std::string_view) {}, detail),
            FileStatus::kOpenFailure);
  EXPECT_NE(detail.find("missing"), std::string::npos) << detail;
}

TEST(SharedLogTest, MarkFileOldSetsOneFixedOldTimeAndLeavesDirectories) {
  namespace fs = std::filesystem;
  kit::TempDir dir;
  const std::string first = dir.File("a.o", "partial");
  const std::string second = dir.File("b.o", "");
  // An input from 1986 is still newer than a marked output.
  const std::string input = dir.File("old.h", "");
  fs::last_write_time(input, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 40));
  ASSERT_TRUE(MarkFileOld(first));
  ASSERT_TRUE(MarkFileOld(second));
  EXPECT_EQ(FileTime(first), FileTime(second));
  EXPECT_LT(FileTime(first).value(), FileTime(input).value());
  EXPECT_EQ(ReadWhole(first), "partial");
  // The time read back is known for what it is; an old input's is not.
  EXPECT_TRUE(IsMarkedOld(FileTime(first).value()));
  EXPECT_FALSE(IsMarkedOld(FileTime(input).value()));

  fs::create_directory(dir.Path("sub"));
  const auto directoryTime = fs::last_write_time(dir.Path("sub"));
  EXPECT_FALSE(MarkFileOld(dir.Path("sub")));
  EXPECT_EQ(fs::last_write_time(dir.Path("sub")), directoryTime);
  EXPECT_FALSE(MarkFileOld(dir.Path("missing")));
}

}  // namespace
}  // namespace vexor::platform
