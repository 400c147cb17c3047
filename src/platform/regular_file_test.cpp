// ReadRegularFile through the platform header alone: the same cases run natively and, in the
// Windows build, under wine. The kinds of file each system has of its own are tested beside
// its half.

#include <gtest/gtest.h>

#include <string>

#include "kit/test_support.h"
#include "platform/platform.h"

namespace vexor::platform {
namespace {

TEST(ReadRegularFileTest, ReadsARegularFileWithinTheBoundAndTheNullDeviceAsEmpty) {
  kit::TempDir dir;
  struct Row {
    const char* name;
    std::string path;
    FileStatus status;
    std::string content;
  };
  const Row rows[] = {
      {"a regular file", dir.File("four", "abcd"), FileStatus::kOk, "abcd"},
      {"an empty file", dir.File("empty", ""), FileStatus::kOk, ""},
      {"one byte past the bound", dir.File("five", "abcde"), FileStatus::kNotRegular, ""},
      {"the null device", WindowsNames() ? "NUL" : "/dev/null", FileStatus::kOk, ""},
      {"a missing file", dir.Path("gone"), FileStatus::kOpenFailure, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string content = "old", detail;
    EXPECT_EQ(ReadRegularFile(row.path, 4, content, detail), row.status) << detail;
    if (row.status == FileStatus::kOk) {
      EXPECT_EQ(content, row.content);
    }
  }
}

}  // namespace
}  // namespace vexor::platform
