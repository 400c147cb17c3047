#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/test_support.h"
#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {
namespace {

namespace fs = std::filesystem;

using kit::DirectoryNames;
using kit::ReadWhole;

/// A handle on `path` held open with the given sharing for the object's lifetime.
class OpenHandle {
 public:
  OpenHandle(const std::string& path, DWORD access, DWORD share)
      : handle_(::CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OpenHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

TEST(FileTimeTest, MissingOrTime) {
  kit::TempDir dir;
  std::string file = dir.File("a.txt", "x");
  struct {
    const char* name;
    std::string path;
    bool exists;
  } cases[] = {
      {"a file", file, true},
      {"a directory is missing", dir.Path(""), false},
      {"a missing file", dir.Path("missing"), false},
      {"a file in a missing directory", dir.Path("no\\a.txt"), false},
      // A device opens; its time, which Windows refuses to give, is 0.
      {"the nul device", "nul", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileTime(c.path).has_value(), c.exists);
  }
  EXPECT_GT(*FileTime(file), 0u);
}

// A build tool, an editor or a virus scanner may hold a file open while vexor looks at it.
TEST(FileTimeTest, AFileOpenElsewhereIsThere) {
  kit::TempDir dir;
  std::string file = dir.File("held", "x");
  for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_WRITE},
                      DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE(share);
    OpenHandle held(file, GENERIC_READ | GENERIC_WRITE, share);
    ASSERT_TRUE(held.ok());
    // The status call opens nothing, so the holder's sharing does not matter.
    EXPECT_TRUE(FileTime(file).has_value());
  }
  OpenHandle reading(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(reading.ok());
  EXPECT_TRUE(FileTime(file).has_value());
}

TEST(WriteWholeFileTest, ReplacesTheFileAndLeavesNothingElse) {
  kit::TempDir dir;
  std::string file = dir.File("out", "old content");
  std::string detail;
  ASSERT_EQ(WriteWholeFile(file, "new", ProcessNumber(), detail), FileStatus::kOk) << detail;
  EXPECT_EQ(ReadWhole(file), "new");
  ASSERT_EQ(WriteWholeFile(dir.Path("fresh"), std::string("a\0b", 3), ProcessNumber(), detail),
            FileStatus::kOk);
  EXPECT_EQ(ReadWhole(dir.Path("fresh")), std::string("a\0b", 3));
  EXPECT_EQ(DirectoryNames(dir.Path("")), "fresh out");
}

// CreateFile with CREATE_ALWAYS and normal attributes is refused over a hidden or system file;
// the rename of a fresh file over it is not, and the file keeps those attributes.
TEST(WriteWholeFileTest, ReplacesHiddenAndSystemFiles) {
  kit::TempDir dir;
  for (DWORD attribute : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM}}) {
    SCOPED_TRACE(attribute);
    std::string file = dir.File("out", "old");
    ASSERT_TRUE(::SetFileAttributesW(Wide(file).c_str(), attribute));
    std::string detail;
    EXPECT_EQ(WriteWholeFile(file, "new", ProcessNumber(), detail), FileStatus::kOk) << detail;
    EXPECT_EQ(ReadWhole(file), "new");
    EXPECT_NE(::GetFileAttributesW(Wide(file).c_str()) & attribute, 0u);
    ::SetFileAttributesW(Wide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(DirectoryNames(dir.Path("")), "out");
  }
}

TEST(WriteWholeFileTest, FailuresKeepTheOldFile) {
  kit::TempDir dir;
  std::string detail;
  EXPECT_EQ(WriteWholeFile(dir.Path("no\\such\\dir"), "x", ProcessNumber(), detail),
            FileStatus::kOpenFailure);
  EXPECT_EQ(WriteWholeFile(dir.Path(""), "x", ProcessNumber(), detail), FileStatus::kOpenFailure);

  std::string locked = dir.File("locked", "old");
  ASSERT_TRUE(::SetFileAttributesW(Wide(locked).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(WriteWholeFile(locked, "new", ProcessNumber(), detail), FileStatus::kOpenFailure);
  EXPECT_NE(detail.find("CreateFile(" + locked + "): "), std::string::npos) << detail;
  EXPECT_EQ(ReadWhole(locked), "old");
  ::SetFileAttributesW(Wide(locked).c_str(), FILE_ATTRIBUTE_NORMAL);

  // Held open without delete sharing, the file cannot be replaced: the temporary goes again.
  std::string held = dir.File("held", "old");
  {
    OpenHandle reader(held, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(WriteWholeFile(held, "new", ProcessNumber(), detail), FileStatus::kWriteError);
    EXPECT_NE(detail.find("MoveFileEx(" + held + "): "), std::string::npos) << detail;
  }
  EXPECT_EQ(ReadWhole(held), "old");
  EXPECT_EQ(DirectoryNames(dir.Path("")), "held locked");
}

TEST(ReadRegularFileTest, APipeIsNotReadAndNothingWaits) {
  // A pipe with a server that never writes: reading it would wait.
  const std::string pipe = "\\\\.\\pipe\\vexor-read-regular-" + std::to_string(ProcessNumber());
  HANDLE server = ::CreateNamedPipeW(Wide(pipe).c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                     4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  std::string content, detail;
  EXPECT_EQ(ReadRegularFile(pipe, 4, content, detail), FileStatus::kNotRegular) << detail;
  // The null device by its name in any letter case.
  EXPECT_EQ(ReadRegularFile("nul", 4, content, detail), FileStatus::kOk) << detail;
  ::CloseHandle(server);
}

// Names past MAX_PATH: written, replaced, looked at and deleted by the name as written.
TEST(WriteWholeFileTest, APathLongerThanTheSystemTakes) {
  kit::TempDir dir;
  const std::string name(100, 'd');
  const std::string top = dir.Path(name);
  std::string deep = top;
  ASSERT_TRUE(::CreateDirectoryW(Wide(deep).c_str(), nullptr));
  while (deep.size() <= MAX_PATH) {
    deep += "\\" + name;
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + Wide(deep)).c_str(), nullptr));
  }
  std::string file = deep + "\\out.txt";
  std::string detail;
  ASSERT_EQ(WriteWholeFile(file, "first", ProcessNumber(), detail), FileStatus::kOk) << detail;
  ASSERT_EQ(WriteWholeFile(file, "second", ProcessNumber(), detail), FileStatus::kOk) << detail;
  EXPECT_TRUE(FileTime(file).has_value());
  std::string content;
  EXPECT_EQ(ReadWholeFile(file, content, detail), FileStatus::kOk) << detail;
  EXPECT_EQ(content, "second");
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(FileTime(file).has_value());
  for (; deep.size() >= top.size(); deep.resize(deep.rfind('\\'))) {
    EXPECT_TRUE(::RemoveDirectoryW((L"\\\\?\\" + Wide(deep)).c_str()));
  }
}

TEST(WriteWholeFileTest, ADeviceIsWrittenInPlace) {
  std::string detail;
  EXPECT_EQ(WriteWholeFile("nul", "x", ProcessNumber(), detail), FileStatus::kOk) << detail;
}

}  // namespace
}  // namespace vexor::platform
