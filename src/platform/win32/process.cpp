// Child processes on Windows, and the console events that interrupt a run.
//
// Ctrl-C, Ctrl-Break and closing the console go to every process attached to the console, the
// running command included, so nothing is passed on: the handler notes the event and the wait
// for the command goes on until the command ends. The handler runs on a thread of its own; the
// state is process-wide by nature and lives in this file's statics.

#include <atomic>

#include "platform/platform.h"
#include "platform/win32/command_line.h"
#include "platform/win32/interruption.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

namespace {

// No exit code exists for a process that never started; cmd.exe's own code for a command it
// cannot find says the same thing.
constexpr std::uint32_t kCannotStart = 9009;
// What a process ended by Ctrl-C reports (STATUS_CONTROL_C_EXIT).
constexpr std::uint32_t kControlCExit = 0xC000013A;

// The status of a run whose standard output was closed: "The pipe is being closed".
constexpr std::uint32_t kClosedPipeExit = ERROR_NO_DATA;

enum class Event : int { kNone, kCtrlC, kCtrlBreak, kClose, kClosedPipe };

std::atomic<Event> gEvent{Event::kNone};

/// The interruption a console event stands for; kNone for those that are not one of ours.
Event EventOf(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
      return Event::kCtrlC;
    case CTRL_BREAK_EVENT:
      return Event::kCtrlBreak;
    case CTRL_CLOSE_EVENT:
      return Event::kClose;
    default:
      return Event::kNone;  // log-off and shut-down reach services only
  }
}

BOOL WINAPI OnConsoleEvent(DWORD type) {
  Event event = EventOf(type);
  if (event == Event::kNone) return FALSE;
  Event none = Event::kNone;
  gEvent.compare_exchange_strong(none, event);  // the first one decides the end
  // After a close event the system ends the process as soon as this returns, so the handler
  // holds on: the main thread cleans up and ends the process itself, within the few seconds the
  // system allows.
  if (event == Event::kClose) ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

/// cmd.exe /c removes the first and the last quote of a command that begins with one (unless the
/// command is a single quoted program name with a blank in it), which breaks
/// "C:\Program Files\tool\tool.exe" "a b". Such a command gets one more pair of quotes, which
/// is what cmd.exe then removes.
std::string CommandLineForCmd(const std::string& commandLine) {
  std::size_t slashC = commandLine.find(" /c ");
  if (slashC == std::string::npos) return commandLine;
  std::size_t command = commandLine.find_first_not_of(" \t", slashC + 4);
  if (command == std::string::npos || commandLine[command] != '"') return commandLine;
  std::string line = commandLine;
  line.insert(command, 1, '"');
  line += '"';
  return line;
}

namespace {

// CreateProcess takes a command line of 32,767 characters with its terminating NUL.
constexpr std::size_t kMostCommandLine = 32766;
// cmd.exe runs a command of 8,191 characters at most and answers "The command line is too
// long." for a longer one. It counts the text after "/c " (vexor's blank before the command
// included, the quotes CommandLineForCmd adds not): under wine's cmd.exe, the first length
// past it is cut or wrongly run.
constexpr std::size_t kMostCmdCommand = 8191;

/// True when the program of `commandLine`, its first word, is cmd.exe.
bool RunByCmd(std::string_view commandLine) {
  // The first word ends at a blank, or at the quote that closes it.
  const std::string_view program = commandLine[0] == '"'
                                       ? commandLine.substr(1, commandLine.find('"', 1) - 1)
                                       : commandLine.substr(0, commandLine.find(' '));
  // npos + 1 is 0: a name without a folder is all of it.
  std::string name(program.substr(program.find_last_of("\\/:") + 1));
  for (char& c : name)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name == "cmd.exe" || name == "cmd";
}

}  // namespace

std::optional<CommandLength> CommandLineTooLong(const std::string& commandLine) {
  // Text as UTF-16 has no more units than it has bytes, and CommandLineForCmd adds two: most
  // lines pass every limit unmeasured.
  if (commandLine.size() + 2 <= kMostCmdCommand) return std::nullopt;
  const std::size_t line = Wide(CommandLineForCmd(commandLine)).size();
  if (line > kMostCommandLine)
    return CommandLength{"the command line", line, "a command line of CreateProcess",
                         kMostCommandLine, "characters"};
  const std::size_t slashC = commandLine.find(" /c ");
  if (slashC == std::string::npos || !RunByCmd(commandLine)) return std::nullopt;
  const std::size_t command = Wide(std::string_view(commandLine).substr(slashC + 4)).size();
  if (command <= kMostCmdCommand) return std::nullopt;
  return CommandLength{"the command", command, "a command of cmd.exe /c", kMostCmdCommand,
                       "characters"};
}

void PrepareProcess() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

std::uint32_t LaunchProcess(const std::string& commandLine) {
  if (gEvent.load() != Event::kNone) return kCannotStart;
  // CreateProcessW may write into the command line, so it gets a copy of its own. With no
  // application name, the program is the line's first word: the interpreter from COMSPEC.
  std::wstring line = Wide(CommandLineForCmd(commandLine));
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

void NoteClosedOutput() {
  // The commands share the console or their own pipes; they end by themselves.
  Event none = Event::kNone;
  gEvent.compare_exchange_strong(none, Event::kClosedPipe);
}

bool OutputClosed() {
  return gEvent.load() == Event::kClosedPipe;
}

std::string_view Interruption() {
  switch (gEvent.load()) {
    case Event::kClosedPipe:
      return "a closed pipe";
    case Event::kCtrlC:
      return "Ctrl-C";
    case Event::kCtrlBreak:
      return "Ctrl-Break";
    case Event::kClose:
      return "closing the console";
    default:
      return {};
  }
}

void EndByInterruption() {
  const Event event = gEvent.load();
  ::ExitProcess(event == Event::kNone         ? 255
                : event == Event::kClosedPipe ? kClosedPipeExit
                                              : kControlCExit);
}

bool WindowsNames() {
  return true;
}

bool CdTakesDriveSwitch() {
  return true;
}

std::string_view DefaultInterpreter() {
  return {};
}

std::string_view InterpreterSwitch() {
  return "/c";
}

}  // namespace vexor::platform
