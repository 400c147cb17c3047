// Command line, environment, standard streams, exit and clock on Windows.

#include <algorithm>

#include "platform/command_words.h"
#include "platform/platform.h"
#include "platform/win32/interruption.h"
#include "platform/win32/system_error.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

namespace {

// Old consoles refuse a single WriteFile much over 64 KB, so long texts go in pieces.
constexpr std::size_t kWritePiece = 32768;

/// Writes all of `bytes` to the standard handle `which`; false, with the cause in `detail`, when
/// the process has no such handle or a write fails.
bool WriteAll(DWORD which, std::string_view bytes, std::string& detail) {
  const char* name = which == STD_OUTPUT_HANDLE ? "standard output" : "standard error";
  HANDLE handle = ::GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE) {
    detail = SystemErrorText("GetStdHandle", name);
    return false;
  }
  if (handle == nullptr) {
    // A process started without the handle (a GUI parent, DETACHED_PROCESS): no error is set.
    detail = std::string("GetStdHandle(") + name + "): the process has no such handle";
    return false;
  }
  while (!bytes.empty()) {
    DWORD piece = static_cast<DWORD>(std::min(bytes.size(), kWritePiece));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), piece, &written, nullptr)) {
      const DWORD error = ::GetLastError();
      detail = SystemErrorText("WriteFile", name);
      // The reader of a pipe has gone: for standard output, the run's quiet end.
      if (which == STD_OUTPUT_HANDLE && (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE))
        NoteClosedOutput();
      return false;
    }
    if (written == 0) {
      detail = std::string("WriteFile(") + name + "): nothing was written";
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::vector<std::string> CommandArguments(int /*argc*/, char** /*argv*/) {
  // A Windows process gets one command line; the C runtime's argv splits it by other rules
  // (backslashes before quotes), so the words are taken from the line itself.
  std::vector<std::string> words = WordsFrom(Narrow(::GetCommandLineW()), 0);
  if (!words.empty()) words.erase(words.begin());  // the program's own name
  return words;
}

bool GetEnvironmentText(const char* name, std::string& value) {
  std::wstring wideName = Wide(name);
  std::wstring buffer(256, L'\0');
  for (;;) {
    // An empty value and a missing variable both give 0; only the error code tells them apart.
    ::SetLastError(ERROR_SUCCESS);
    DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), buffer.data(),
                                           static_cast<DWORD>(buffer.size()));
    if (size == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    if (size < buffer.size()) {
      buffer.resize(size);
      value = Narrow(buffer);
      return true;
    }
    buffer.resize(size);  // too small: size is what is needed, terminator included
  }
}

bool WriteStandardOutput(std::string_view bytes, std::string& detail) {
  return WriteAll(STD_OUTPUT_HANDLE, bytes, detail);
}

bool WriteStandardError(std::string_view bytes, std::string& detail) {
  return WriteAll(STD_ERROR_HANDLE, bytes, detail);
}

std::string_view LineEnd() {
  return "\r\n";
}

namespace {

/// True when `out` is a console.
bool IsConsole(HANDLE out) {
  DWORD mode = 0;
  return out != INVALID_HANDLE_VALUE && out != nullptr && ::GetConsoleMode(out, &mode);
}

}  // namespace

std::size_t StatusLineWidth() {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!IsConsole(out)) return 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(out, &info)) return 80;
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  // The last column is left free: a console moves the cursor to the next line after writing it.
  return width > 1 ? static_cast<std::size_t>(width - 1) : 80;
}

void WriteStatusLine(std::string_view text) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  std::string ignored;
  // Through the console's own calls, which every console takes: one that says it takes the
  // terminal's control sequences may show them as text instead (wine's does). The line's
  // start, the text, and blanks over the rest of the line.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(out, &info)) return;
  COORD start{0, info.dwCursorPosition.Y};
  ::SetConsoleCursorPosition(out, start);
  WriteAll(STD_OUTPUT_HANDLE, text, ignored);
  const DWORD width = static_cast<DWORD>(info.dwSize.X);
  const DWORD used = static_cast<DWORD>(Wide(std::string(text)).size());
  if (used < width) {
    DWORD filled = 0;
    COORD after{static_cast<SHORT>(used), info.dwCursorPosition.Y};
    ::FillConsoleOutputCharacterW(out, L' ', width - used, after, &filled);
  }
}

void WriteErrorLine(std::string_view text) {
  // One line on standard error, never a message box: unattended builds must not hang on it.
  std::string line(text);
  line += LineEnd();
  std::string ignored;
  WriteAll(STD_ERROR_HANDLE, line, ignored);
}

void ExitProcess(std::uint32_t status) {
  // A Windows exit code holds all 32 bits, so the error count is passed whole.
  ::ExitProcess(status);
}

std::uint64_t ClockMilliseconds() {
  return ::GetTickCount64();
}

std::uint64_t ClockMicroseconds() {
  // The tick count moves in steps of 10 to 16 ms; the performance counter is finer. Both of its
  // calls succeed on every Windows since XP.
  LARGE_INTEGER counter, frequency;
  ::QueryPerformanceCounter(&counter);
  ::QueryPerformanceFrequency(&frequency);
  const auto ticks = static_cast<std::uint64_t>(counter.QuadPart);
  const auto perSecond = static_cast<std::uint64_t>(frequency.QuadPart);
  // Split so that the product cannot overflow however long the machine has been up.
  return ticks / perSecond * 1000000 + ticks % perSecond * 1000000 / perSecond;
}

}  // namespace vexor::platform
