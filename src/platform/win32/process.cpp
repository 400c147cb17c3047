// Child processes on Windows.

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

namespace {

// No exit code exists for a process that never started; cmd.exe's own code for a command it
// cannot find says the same thing.
constexpr std::uint32_t kCannotStart = 9009;

}  // namespace

std::uint32_t LaunchProcess(const std::string& commandLine) {
  // CreateProcessW may write into the command line, so it gets a copy of its own. With no
  // application name, the program is the line's first word: the interpreter from COMSPEC.
  std::wstring line = Wide(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &child)) {
    return kCannotStart;
  }
  // Waits for as long as the child runs: a bounded wait would report a slow build step as
  // failed and leave it running beside the next one.
  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = kCannotStart;
  if (!::GetExitCodeProcess(child.hProcess, &code)) code = kCannotStart;
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  return code;
}

}  // namespace vexor::platform
