// Child processes on POSIX.

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/platform.h"

extern char** environ;

namespace vexor::platform {

namespace {

constexpr std::uint32_t kCannotStart = 127;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

/// Reads one word from `line` at `pos`: blanks separate, double quotes group.
std::string NextWord(const std::string& line, std::size_t& pos) {
  while (pos < line.size() && IsBlank(line[pos]))
    ++pos;
  std::string word;
  bool quoted = false;
  while (pos < line.size() && (quoted || !IsBlank(line[pos]))) {
    if (line[pos] == '"') {
      quoted = !quoted;
    } else {
      word += line[pos];
    }
    ++pos;
  }
  return word;
}

}  // namespace

std::uint32_t LaunchProcess(const std::string& commandLine) {
  // The program is the first word. "PROGRAM /c TEXT" hands TEXT to the program as "-c TEXT",
  // which is how a POSIX shell named by COMSPEC runs a command line.
  if (commandLine.empty() || IsBlank(commandLine[0])) return kCannotStart;
  std::size_t pos = 0;
  std::vector<std::string> words{NextWord(commandLine, pos)};
  std::size_t afterProgram = pos;
  if (NextWord(commandLine, pos) == "/c" &&
      (pos == commandLine.size() || commandLine[pos] == ' ')) {
    words.push_back("-c");
    words.push_back(pos < commandLine.size() ? commandLine.substr(pos + 1) : std::string());
  } else {
    pos = afterProgram;
    for (;;) {
      while (pos < commandLine.size() && IsBlank(commandLine[pos]))
        ++pos;
      if (pos >= commandLine.size()) break;
      words.push_back(NextWord(commandLine, pos));
    }
  }
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    return kCannotStart;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return kCannotStart;
  }
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128 + static_cast<std::uint32_t>(WTERMSIG(status));
  return kCannotStart;
}

}  // namespace vexor::platform
