#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {
namespace {

/// A console screen buffer made standard output for the object's lifetime (a console allocated
/// first when the process has none); `handle` is INVALID_HANDLE_VALUE when none can be made.
class ConsoleAsOutput {
 public:
  ConsoleAsOutput() : saved_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
    handle = Make();
    if (handle == INVALID_HANDLE_VALUE && ::AllocConsole()) {
      allocated_ = true;
      handle = Make();
    }
    if (handle != INVALID_HANDLE_VALUE) ::SetStdHandle(STD_OUTPUT_HANDLE, handle);
  }
  ~ConsoleAsOutput() {
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    if (allocated_) ::FreeConsole();
  }
  ConsoleAsOutput(const ConsoleAsOutput&) = delete;
  ConsoleAsOutput& operator=(const ConsoleAsOutput&) = delete;

  /// The first `count` characters of the cursor's line.
  std::wstring CursorLine(DWORD count) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(handle, &info)) return L"(no buffer info)";
    std::wstring text(count, L'?');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(handle, text.data(), count, COORD{0, info.dwCursorPosition.Y},
                                  &read);
    text.resize(read);
    return text;
  }

  HANDLE handle;

 private:
  /// The console's active screen buffer, as the console shows it.
  static HANDLE Make() {
    return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  HANDLE saved_;
  bool allocated_ = false;
};

// On a console the status line has a width, stands on the cursor's line from its start,
// replaces a longer one wholly, and is erased; whichever way the console takes it.
TEST(ConsoleStatusLine, IsWrittenOnTheCursorsLineAndErased) {
  ConsoleAsOutput console;
  if (console.handle == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console can be made here";
  EXPECT_GT(StatusLineWidth(), 0u);
  WriteStatusLine("[0/2] a long description");
  EXPECT_EQ(console.CursorLine(26), L"[0/2] a long description  ");
  WriteStatusLine("[1/2] b.o");
  EXPECT_EQ(console.CursorLine(26), L"[1/2] b.o                 ");
  WriteStatusLine({});
  EXPECT_EQ(console.CursorLine(26), std::wstring(26, L' '));
}

// Output that is no console (here a file) gets no status line.
TEST(ConsoleStatusLine, NoneWhereOutputIsNoConsole) {
  const HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE file = ::CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, file);
  const std::size_t width = StatusLineWidth();
  ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
  ::CloseHandle(file);
  EXPECT_EQ(width, 0u);
}

}  // namespace
}  // namespace vexor::platform
