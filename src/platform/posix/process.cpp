// Child processes on POSIX, and the signals that interrupt a run.
//
// The signal state is process-wide by nature (a handler has nowhere else to put it), so it lives
// in this file's statics; it is set once by PrepareProcess, and only the array of running
// commands changes afterwards.
//
// Interruptions: SIGINT, SIGTERM and SIGHUP are caught; the handler notes the signal and passes
// it on to the running commands, whose pids it reads from an array of atomics (kill and getpgrp
// are async-signal-safe). The signals are blocked from the check that nothing was noted until the
// new child is in the array, so a signal is never missed between the two; the wait itself is one
// blocking waitpid. The command's processes must get an interruption once, and nobody else may
// get it:
// - Without a controlling terminal (CI runners, services, `timeout`, nohup'd jobs) no signal can
//   reach the command by itself, so each command runs in a process group of its own, and every
//   interruption vexor gets is passed to that group: exactly the command's processes, never the
//   caller, even when vexor does not lead its own group (`sh -c 'vexor; echo'`).
// - With a controlling terminal the command stays in vexor's process group, so that it can read
//   the terminal and job control (Ctrl-Z, fg, bg) sees one job. Ctrl-C, Ctrl-\ and a hang-up
//   reach the whole foreground group from the kernel, the command included, and are not passed
//   on. A signal sent by a process (`kill PID`) is passed on: to vexor's whole group when vexor
//   leads it (the job it leads: vexor and the command, the job's pipeline partners too), else to
//   the command's own process alone, since vexor's group is then its caller's. A signal that a
//   process sent to the whole group reaches the command twice in the first case, and a command's
//   grandchildren miss one sent to vexor alone in the second: the terminal leaves nothing finer.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/command_words.h"
#include "platform/platform.h"
#include "platform/posix/argument_limits.h"
#include "platform/posix/interruption.h"
#include "platform/posix/spawn.h"
#include "platform/posix/start_child.h"

extern char** environ;

namespace vexor::platform {

namespace {

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};
// As many as MaxRunningProcesses allows, and one for a single command.
constexpr std::size_t kMaxTracked = 1025;

volatile sig_atomic_t gInterruption = 0;   // the first interruption noted
std::atomic<pid_t> gTracked[kMaxTracked];  // running commands; 0 for a free slot
bool gPrepared = false;
bool gOwnGroups = false;  // each command in a process group of its own
pid_t gSelf = 0;
sigset_t gStartMask;  // the mask the process started with, handed on to every command
sigset_t gCaught;     // the interruptions caught

static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler reads gTracked");

bool SentByProcess(const siginfo_t* info) {
  if (info == nullptr) return false;
  switch (info->si_code) {
    case SI_USER:
    case SI_QUEUE:
#ifdef VEXOR_HAVE_SI_TKILL
    case SI_TKILL:
#endif
      return info->si_pid != gSelf;
    default:
      return false;  // the kernel's: the terminal sent it to the whole foreground group
  }
}

void OnInterruption(int signal, siginfo_t* info, void*) {
  int savedErrno = errno;
  if (gInterruption == 0) gInterruption = signal;
  bool toGroups = gOwnGroups;
  if (toGroups || SentByProcess(info)) {
    // Sent to vexor's own group, which it leads, the signal reaches vexor once more: blocked
    // here, it comes back as vexor's own, which is not passed on.
    bool wholeGroup = !toGroups && ::getpgrp() == gSelf;
    for (const std::atomic<pid_t>& slot : gTracked) {
      pid_t child = slot.load();
      if (child == 0) continue;
      if (wholeGroup) {
        ::kill(0, signal);
        break;
      }
      ::kill(toGroups ? -child : child, signal);
    }
  }
  errno = savedErrno;
}

void Track(pid_t child) {
  for (std::atomic<pid_t>& slot : gTracked) {
    pid_t free = 0;
    if (slot.compare_exchange_strong(free, child)) return;
  }
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  // The program is the first word. "PROGRAM -c TEXT" hands TEXT to the program whole, as the
  // one argument after "-c": how a POSIX shell named by COMSPEC runs a command line.
  std::size_t pos = 0;
  std::vector<std::string> words{NextWord(commandLine, pos)};
  std::size_t afterProgram = pos;
  if (NextWord(commandLine, pos) == InterpreterSwitch() &&
      (pos == commandLine.size() || commandLine[pos] == ' ')) {
    words.push_back("-c");
    words.push_back(pos < commandLine.size() ? commandLine.substr(pos + 1) : std::string());
    return words;
  }
  std::vector<std::string> rest = WordsFrom(commandLine, afterProgram);
  words.insert(words.end(), std::make_move_iterator(rest.begin()),
               std::make_move_iterator(rest.end()));
  return words;
}

// The first words a POSIX shell runs itself, or reads as its own syntax: the reserved words and
// the built-ins of dash and bash, sorted. A program of the same name may behave otherwise (echo,
// test, kill, printf), or not exist at all (cd, export, exit).
constexpr std::string_view kShellWords[] = {
    "!",        ".",        ":",         "[",        "[[",      "]]",      "alias",  "bg",
    "bind",     "break",    "builtin",   "caller",   "case",    "cd",      "chdir",  "command",
    "compgen",  "complete", "compopt",   "continue", "coproc",  "declare", "dirs",   "disown",
    "do",       "done",     "echo",      "elif",     "else",    "enable",  "esac",   "eval",
    "exec",     "exit",     "export",    "false",    "fc",      "fg",      "fi",     "for",
    "function", "getopts",  "hash",      "help",     "history", "if",      "in",     "jobs",
    "kill",     "let",      "local",     "logout",   "mapfile", "popd",    "printf", "pushd",
    "pwd",      "read",     "readarray", "readonly", "return",  "select",  "set",    "shift",
    "shopt",    "source",   "suspend",   "test",     "then",    "time",    "times",  "trap",
    "true",     "type",     "typeset",   "ulimit",   "umask",   "unalias", "unset",  "until",
    "wait",     "while",    "{",         "}",
};

/// True for a byte that only the shell can read: quoting, expansion, redirection, a list or a
/// pipe, a pattern, a comment, a tilde, history and the old pipe `^`, and every control byte but
/// the tab (a newline ends a command; the others are ordinary word bytes to the shell, but rare
/// enough to leave to it).
bool NeedsShell(unsigned char c) {
  constexpr std::string_view kSpecial = "\"'\\`$#&;|<>()[]{}*?~!^";
  return (c < 0x20 && c != '\t') || c == 0x7f ||
         kSpecial.find(static_cast<char>(c)) != kSpecial.npos;
}

}  // namespace

std::vector<std::string> DirectWords(const std::vector<std::string>& shellForm) {
  // Only the shell vexor runs by default is known to read a simple command this way; any other
  // spelling of it (COMSPEC=/bin//sh) keeps every command in the shell.
  if (shellForm.size() != 3 || shellForm[0] != DefaultInterpreter() ||
      shellForm[1] != InterpreterSwitch())
    return {};
  // Without PATH, or with a dash search option ("%builtin") in it, the shell searches in a way
  // of its own.
  const char* path = std::getenv("PATH");
  if (path == nullptr || std::strchr(path, '%') != nullptr) return {};
  const std::string& text = shellForm[2];
  for (char c : text) {
    if (NeedsShell(static_cast<unsigned char>(c))) return {};
  }
  std::vector<std::string> words;
  std::size_t pos = 0;
  for (;;) {
    while (pos < text.size() && IsBlank(text[pos]))
      ++pos;
    if (pos == text.size()) break;
    std::size_t end = pos;
    while (end < text.size() && !IsBlank(text[end]))
      ++end;
    words.emplace_back(text, pos, end - pos);
    pos = end;
  }
  // A first word holding "=" is an assignment (or a program no one names so).
  static_assert(std::ranges::is_sorted(kShellWords));
  if (words.empty() || words[0].find('=') != std::string::npos ||
      std::ranges::binary_search(kShellWords, std::string_view(words[0])))
    return {};
  return words;
}

namespace {

/// The environment `environment` with PWD as a POSIX shell sets it when it starts: kept where
/// it names the current directory by an absolute path, else the path of the current directory.
/// A changed one is made in `entry` and `pointers`.
char* const* WithShellPwd(char* const* environment, std::string& entry,
                          std::vector<char*>& pointers) {
  const char* pwd = nullptr;
  std::size_t count = 0;
  for (char* const* e = environment; *e != nullptr; ++e, ++count) {
    if (pwd == nullptr && std::strncmp(*e, "PWD=", 4) == 0) pwd = *e + 4;
  }
  struct stat named {};
  struct stat here {};
  if (pwd != nullptr && pwd[0] == '/' && ::stat(pwd, &named) == 0 && ::stat(".", &here) == 0 &&
      named.st_dev == here.st_dev && named.st_ino == here.st_ino)
    return environment;
  std::string detail;
  std::optional<std::string> current = CurrentDirectory(detail);
  if (!current) return environment;
  entry = "PWD=" + *current;
  pointers.reserve(count + 2);
  for (char* const* e = environment; *e != nullptr; ++e) {
    if (std::strncmp(*e, "PWD=", 4) != 0) pointers.push_back(*e);
  }
  pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  return pointers.data();
}

/// The files a program word names, in the order they are tried: the word itself when it holds a
/// "/", else the word in each directory of PATH (by default /bin and /usr/bin).
std::vector<std::string> ProgramPaths(const std::string& word) {
  if (word.empty()) return {};
  if (word.find('/') != std::string::npos) return {word};
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/bin:/usr/bin";
  std::vector<std::string> programs;
  for (;;) {
    std::size_t colon = rest.find(':');
    std::string_view directory = rest.substr(0, colon);
    // An empty directory is the current one.
    programs.push_back(directory.empty() ? word : std::string(directory) + '/' + word);
    if (colon == std::string_view::npos) return programs;
    rest.remove_prefix(colon + 1);
  }
}

/// `words` as an argument vector: pointers into them, ended by a null.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

bool HasControllingTerminal() {
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  ::close(tty);
  return true;
}

}  // namespace

void PrepareProcess() {
  gSelf = ::getpid();
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::sigprocmask(SIG_BLOCK, &pipeSignal, &gStartMask);
  gOwnGroups = !HasControllingTerminal();
  // Ignored (as a caller may leave it), the kernel would reap the commands before vexor waits
  // for them; at its default, nothing is delivered.
  struct sigaction childEnds {};
  childEnds.sa_handler = SIG_DFL;
  ::sigaction(SIGCHLD, &childEnds, nullptr);

  sigemptyset(&gCaught);
  struct sigaction action {};
  action.sa_sigaction = OnInterruption;
  action.sa_flags = SA_SIGINFO;
  sigfillset(&action.sa_mask);
  for (int signal : kInterruptions) {
    // A signal ignored from the start (a job started in the background by a shell without job
    // control) stays ignored, by vexor and, through exec, by its commands.
    struct sigaction previous {};
    ::sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
    sigaddset(&gCaught, signal);
  }
  gPrepared = true;
}

pid_t SpawnCommand(const std::string& commandLine, std::span<const Placement> placements,
                   char* const* environment, int* pidfd) {
  if (pidfd != nullptr) *pidfd = -1;
  if (commandLine.empty() || IsBlank(commandLine[0])) return -1;
  std::vector<std::string> words = SplitCommandLine(commandLine);
  // A simple command runs without the shell; the shell is started only when none of the files
  // its program names runs, and says why, with the code it gives (127, 126), as it would have.
  std::vector<std::string> direct = DirectWords(words);
  std::vector<char*> argv = Pointers(direct.empty() ? words : direct);
  std::vector<char*> shellArgv = direct.empty() ? std::vector<char*>() : Pointers(words);
  std::vector<std::string> programs = ProgramPaths(direct.empty() ? words[0] : direct[0]);
  if (environment == nullptr) environment = environ;
  std::string pwdEntry;
  std::vector<char*> withPwd;
  if (!direct.empty()) environment = WithShellPwd(environment, pwdEntry, withPwd);
  // The signals vexor catches go back to their default in the child before its mask is set, so
  // that vexor's handlers never run there; SIGPIPE too, so that a command's own broken pipe ends
  // it as usual.
  sigset_t defaults;
  sigemptyset(&defaults);
  if (gPrepared) defaults = gCaught;
  sigaddset(&defaults, SIGPIPE);

  // Every signal is blocked from the check that nothing was noted until the new child is in the
  // array, and the child starts with them blocked.
  sigset_t all, saved;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &saved);
  if (!gPrepared) gStartMask = saved;
  ChildPlan plan{.argv = argv.data(),
                 .environment = environment,
                 .placements = placements,
                 .programs = &programs,
                 .shellArgv = shellArgv.empty() ? nullptr : shellArgv.data(),
                 .defaults = &defaults,
                 .mask = &gStartMask,
                 .ownGroup = gOwnGroups};
  pid_t child = gInterruption == 0 ? StartChild(plan, pidfd) : -1;
  if (child > 0) Track(child);
  // A signal that came during the start is handled here, with the child in the array.
  ::sigprocmask(SIG_SETMASK, &saved, nullptr);
  return child;
}

void Untrack(pid_t child) {
  for (std::atomic<pid_t>& slot : gTracked) {
    pid_t expected = child;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

std::uint32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128 + static_cast<std::uint32_t>(WTERMSIG(status));
  return kCannotStart;
}

std::optional<CommandLength> CommandLineTooLong(const std::string& commandLine) {
  // A line SpawnCommand refuses never reaches the system.
  if (commandLine.empty() || IsBlank(commandLine[0]) ||
      SurelyWithinLimits(commandLine.size(), environ))
    return std::nullopt;
  // What the launch passes: the words of a simple command, else the shell's three.
  std::vector<std::string> words = SplitCommandLine(commandLine);
  std::vector<std::string> direct = DirectWords(words);
  return ArgumentsTooLong(direct.empty() ? words : direct, environ);
}

std::uint32_t LaunchProcess(const std::string& commandLine) {
  pid_t child = SpawnCommand(commandLine);
  if (child < 0) return kCannotStart;
  int status = 0;
  pid_t ended = 0;
  do {
    ended = ::waitpid(child, &status, 0);
  } while (ended < 0 && errno == EINTR);
  // Between the reap and this, an interruption may still be sent to the pid just freed; the
  // kernel does not hand a pid out again that soon.
  Untrack(child);
  return ended == child ? ExitCodeOf(status) : kCannotStart;
}

void NoteClosedOutput() {
  if (gInterruption != 0) return;
  gInterruption = SIGPIPE;
  // A command goes on writing to a pipe of its own, or to one nobody reads: it is ended, once.
  for (const std::atomic<pid_t>& slot : gTracked) {
    if (pid_t child = slot.load(); child != 0) ::kill(gOwnGroups ? -child : child, SIGTERM);
  }
}

bool OutputClosed() {
  return gInterruption == SIGPIPE;
}

std::string_view Interruption() {
  switch (gInterruption) {
    case SIGPIPE:
      return "SIGPIPE";
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return {};
  }
}

void EndByInterruption() {
  int signal = gInterruption;
  if (signal != 0) {
    // The caller must see a death by the signal (a shell's status 130 for SIGINT), so the signal
    // is raised again with its default action.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);
  }
  std::_Exit(255);
}

bool WindowsNames() {
  return false;
}

bool CdTakesDriveSwitch() {
  return false;
}

std::string_view DefaultInterpreter() {
  // What make and ninja run their commands with.
  return "/bin/sh";
}

std::string_view InterpreterSwitch() {
  return "-c";
}

}  // namespace vexor::platform
