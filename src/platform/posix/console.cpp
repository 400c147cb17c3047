// Command line, environment, standard streams, exit and clock on POSIX.

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"
#include "platform/posix/interruption.h"
#include "platform/posix/system_error.h"

namespace vexor::platform {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  // SIGPIPE is blocked for the whole run (PrepareProcess), so a pipe whose reader has gone away
  // fails the write with EPIPE, which the caller turns into the run's quiet end.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::vector<std::string> CommandArguments(int argc, char** argv) {
  // The shell has already split the words and removed the quotes.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool GetEnvironmentText(const char* name, std::string& value) {
  const char* text = std::getenv(name);
  if (text == nullptr) return false;
  value = text;
  return true;
}

bool WriteStandardOutput(std::string_view bytes, std::string& detail) {
  if (WriteAll(STDOUT_FILENO, bytes)) return true;
  if (errno == EPIPE) NoteClosedOutput();
  detail = SystemErrorText("write", "standard output");
  return false;
}

bool WriteStandardError(std::string_view bytes, std::string& detail) {
  if (WriteAll(STDERR_FILENO, bytes)) return true;
  detail = SystemErrorText("write", "standard error");
  return false;
}

std::string_view LineEnd() {
  return "\n";
}

std::size_t StatusLineWidth() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || std::string_view(term) == "dumb" || ::isatty(STDOUT_FILENO) == 0) return 0;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;  // a terminal that does not say: the width terminals start with
}

void WriteStatusLine(std::string_view text) {
  // Back to the line's start, the text, then the rest of the line erased: the line a longer
  // text left is gone without the cursor leaving it.
  std::string line = "\r";
  line += text;
  line += "\x1b[K";
  WriteAll(STDOUT_FILENO, line);
}

void WriteErrorLine(std::string_view text) {
  std::string line(text);
  line += LineEnd();
  WriteAll(STDERR_FILENO, line);
}

void ExitProcess(std::uint32_t status) {
  // An exit status holds 8 bits here: clamp, so that 256 errors do not read as success.
  std::_Exit(status > 255 ? 255 : static_cast<int>(status));
}

std::uint64_t ClockMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

std::uint64_t ClockMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

}  // namespace vexor::platform
