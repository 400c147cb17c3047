#pragma once

// What the process-set tests that both halves run are written with: each shell text in the
// POSIX shell's words and in cmd.exe's, side by side. Each half's process_set_test.cpp defines
// Own and InShell for its own shell.

#include <cstdint>
#include <map>
#include <string>

#include "platform/platform.h"

namespace vexor::platform::process_test {

/// One text in the words of each half: the POSIX shell's and cmd.exe's.
struct ShellText {
  std::string posix;
  std::string cmd;
};

/// This half's text of `text`.
std::string Own(const ShellText& text);

/// The command line that runs this half's text of `text` by its shell, as vexor hands a line
/// to the interpreter: "SHELL /c  TEXT" (/bin/sh on POSIX, COMSPEC on Windows).
std::string InShell(const ShellText& text);

/// Every command of `set`, waited for, as "code:[out][err]" by id.
std::map<std::uint64_t, std::string> WaitAll(ProcessSet& set);

}  // namespace vexor::platform::process_test
