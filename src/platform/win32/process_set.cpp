// Several commands at once on Windows: each with two anonymous pipes for its output and a thread
// of its own that reads them while the command runs. Anonymous pipes have no overlapped reads,
// so the thread reads what PeekNamedPipe shows is there and otherwise waits on the process for a
// moment; once the process has ended it takes what is left and stops, without waiting for the
// end of the file a process the command left may hold open. Ended commands go into one queue
// with a semaphore, so the wait is not limited to 64 handles.
//
// A child inherits exactly its three standard handles (PROC_THREAD_ATTRIBUTE_HANDLE_LIST), and
// runs in a job object that ends what is left of it when vexor ends.

#include <algorithm>
#include <cwchar>
#include <deque>
#include <map>
#include <vector>

#include "platform/captured_text.h"
#include "platform/jobserver_auth.h"
#include "platform/platform.h"
#include "platform/win32/command_line.h"
#include "platform/win32/system_error.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

namespace {

// No exit code exists for a process that never started; cmd.exe's own code for a command it
// cannot find says the same thing.
constexpr std::uint32_t kCannotStart = 9009;
// How long a reader waits on its process before it looks at the pipes again.
constexpr DWORD kReadPause = 5;
constexpr DWORD kPipeSize = 65536;

struct Stream {
  HANDLE read = nullptr;
  CapturedText text;
};

struct Child;

/// The commands whose processes have ended, in the order they ended, with one count of the
/// semaphore each; filled by the reader threads.
struct EndedQueue {
  EndedQueue() {
    count = ::CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr);
    ::InitializeSRWLock(&lock);
  }
  ~EndedQueue() { ::CloseHandle(count); }
  void Push(Child* child) {
    ::AcquireSRWLockExclusive(&lock);
    children.push_back(child);
    ::ReleaseSRWLockExclusive(&lock);
    ::ReleaseSemaphore(count, 1, nullptr);
  }
  /// The first ended child, waiting for one when `block`; null when none has ended.
  Child* Pop(bool block) {
    if (::WaitForSingleObject(count, block ? INFINITE : 0) != WAIT_OBJECT_0) return nullptr;
    return Counted();
  }
  /// The first ended child, its count already taken from the semaphore.
  Child* Counted() {
    ::AcquireSRWLockExclusive(&lock);
    Child* child = children.front();
    children.pop_front();
    ::ReleaseSRWLockExclusive(&lock);
    return child;
  }

  HANDLE count = nullptr;
  SRWLOCK lock;
  std::deque<Child*> children;
};

struct Child {
  EndedQueue* queue = nullptr;
  std::uint64_t id = 0;
  HANDLE process = nullptr;
  HANDLE thread = nullptr;
  Stream streams[2];  // standard output, standard error
  DWORD exitCode = kCannotStart;
};

/// Reads what the pipe holds now; false when nothing was there.
bool Drain(Stream& stream) {
  bool any = false;
  char buffer[65536];
  DWORD available = 0;
  while (stream.read != nullptr &&
         ::PeekNamedPipe(stream.read, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    DWORD got = 0;
    if (!::ReadFile(stream.read, buffer, std::min<DWORD>(available, sizeof buffer), &got,
                    nullptr) ||
        got == 0) {
      break;
    }
    stream.text.Append(buffer, got);
    any = true;
  }
  return any;
}

}  // namespace

struct ProcessSet::State {
  State() {
    job = ::CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
  }
  ~State() {
    if (job != nullptr) ::CloseHandle(job);
  }

  /// Opens make's jobserver semaphore when MAKEFLAGS names one; a jobserver it names and that
  /// cannot be used is noted in `unusable`.
  void JoinJobserver() {
    std::string makeflags;
    if (!GetEnvironmentText("MAKEFLAGS", makeflags)) return;
    JobserverAuth auth = ParseJobserverAuth(makeflags);
    if (auth.kind == JobserverAuth::Kind::kNone) return;
    if (auth.kind != JobserverAuth::Kind::kSemaphore) {
      unusable = auth.word + ": not a semaphore's name";
      return;
    }
    tokens = ::OpenSemaphoreW(SEMAPHORE_MODIFY_STATE | SYNCHRONIZE, FALSE, Wide(auth.name).c_str());
    if (tokens == nullptr)
      unusable = auth.word + ": " + SystemErrorText("OpenSemaphore", auth.name);
  }

  /// Commands not yet ended as far as the set knows.
  std::size_t Alive() const { return children.size() - reaped.size(); }

  /// Gives tokens back until at most `keep` are held.
  void GiveBackTo(std::size_t keep) {
    for (; held > keep; --held)
      ::ReleaseSemaphore(tokens, 1, nullptr);
  }
  void GiveBack() { GiveBackTo(Alive() == 0 ? 0 : Alive() - 1); }

  /// Takes the token a command started beside the running ones needs. Waiting for one, it
  /// takes ended commands from the queue, which may leave no other running. A semaphore that
  /// fails is left, and the commands run by the -p limit alone.
  void TakeToken() {
    while (tokens != nullptr && held < Alive()) {
      HANDLE both[2] = {tokens, ended.count};
      DWORD which = ::WaitForMultipleObjects(2, both, FALSE, INFINITE);
      if (which == WAIT_OBJECT_0) {
        ++held;
      } else if (which == WAIT_OBJECT_0 + 1) {
        reaped.push_back(ended.Counted());
        GiveBack();
      } else {
        GiveBackTo(0);
        ::CloseHandle(tokens);
        tokens = nullptr;
      }
    }
  }

  std::uint64_t lastId = 0;
  std::map<std::uint64_t, std::unique_ptr<Child>> children;  // started, not handed over
  HANDLE job = nullptr;
  EndedQueue ended;
  HANDLE tokens = nullptr;    // make's jobserver semaphore, or the one offered; null: none
  std::wstring environment;   // the commands' environment block; empty: vexor's own
  std::size_t held = 0;       // tokens taken from it
  std::deque<Child*> reaped;  // ended, taken from the queue while waiting for a token
  std::string unusable;       // the jobserver MAKEFLAGS names and not joined, and why
};

namespace {

DWORD WINAPI ReadUntilEnd(void* parameter) {
  Child& child = *static_cast<Child*>(parameter);
  for (;;) {
    // Looked at before the pipes: what the process wrote before it ended is in them then.
    bool exited = ::WaitForSingleObject(child.process, 0) == WAIT_OBJECT_0;
    bool read = Drain(child.streams[0]);
    read = Drain(child.streams[1]) || read;
    if (exited) break;
    if (!read) ::WaitForSingleObject(child.process, kReadPause);
  }
  DWORD code = kCannotStart;
  if (::GetExitCodeProcess(child.process, &code)) child.exitCode = code;
  child.queue->Push(&child);
  return 0;
}

void CloseHandles(Child& child) {
  for (Stream& stream : child.streams) {
    if (stream.read != nullptr) ::CloseHandle(stream.read);
    stream.read = nullptr;
  }
  if (child.thread != nullptr) ::CloseHandle(child.thread);
  if (child.process != nullptr) ::CloseHandle(child.process);
  child.thread = child.process = nullptr;
}

/// An inheritable handle on the null device for reading, or null.
HANDLE NullInput() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
  return nul == INVALID_HANDLE_VALUE ? nullptr : nul;
}

/// A pipe whose write end alone is inheritable; false when none can be made.
bool OutputPipe(HANDLE& read, HANDLE& write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!::CreatePipe(&read, &write, &inherit, kPipeSize)) return false;
  ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  return true;
}

/// Creates the process suspended with exactly `handles` (input, output, error) inherited.
/// With `environment` (empty: vexor's own).
bool CreateWithHandles(std::wstring& line, HANDLE (&handles)[3], std::wstring& environment,
                       PROCESS_INFORMATION& info) {
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return false;
  bool created = false;
  if (::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                  sizeof handles, nullptr, nullptr)) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles[0];
    startup.StartupInfo.hStdOutput = handles[1];
    startup.StartupInfo.hStdError = handles[2];
    startup.lpAttributeList = list;
    created = ::CreateProcessW(
                  nullptr, line.data(), nullptr, nullptr, TRUE,
                  EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT,
                  environment.empty() ? nullptr : environment.data(), nullptr, &startup.StartupInfo,
                  &info) != 0;
  }
  ::DeleteProcThreadAttributeList(list);
  return created;
}

/// Starts the process of `child` with its pipes; false when it cannot start.
bool Launch(Child& child, const std::string& commandLine, HANDLE job, std::wstring& environment) {
  HANDLE handles[3] = {NullInput(), nullptr, nullptr};
  bool piped = handles[0] != nullptr && OutputPipe(child.streams[0].read, handles[1]);
  piped = piped && OutputPipe(child.streams[1].read, handles[2]);
  std::wstring line = Wide(CommandLineForCmd(commandLine));
  PROCESS_INFORMATION info{};
  bool started =
      piped && Interruption().empty() && CreateWithHandles(line, handles, environment, info);
  for (HANDLE handle : handles) {
    if (handle != nullptr) ::CloseHandle(handle);
  }
  if (!started) return false;
  // Outside a job (a job vexor is in may forbid another) the command still runs; only what it
  // leaves behind then outlives an interrupted vexor.
  if (job != nullptr) ::AssignProcessToJobObject(job, info.hProcess);
  ::ResumeThread(info.hThread);
  ::CloseHandle(info.hThread);
  child.process = info.hProcess;
  return true;
}

}  // namespace

ProcessSet::ProcessSet() : state_(std::make_unique<State>()) {
  state_->JoinJobserver();
}

ProcessSet::~ProcessSet() {
  // A reader still running uses its child and the state; the set waits for none of them, so
  // they are left to the end of the process, which is near: only a fatal error leaves early.
  if (state_->children.empty()) return;
  for (auto& [id, child] : state_->children)
    child.release();
  state_.release();
}

std::uint64_t ProcessSet::Start(const std::string& commandLine) {
  State& state = *state_;
  auto child = std::make_unique<Child>();
  child->queue = &state.ended;
  child->id = ++state.lastId;
  state.TakeToken();
  Child& started = *child;
  state.children[started.id] = std::move(child);
  if (Launch(started, commandLine, state.job, state.environment)) {
    started.thread = ::CreateThread(nullptr, 64 * 1024, ReadUntilEnd, &started,
                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (started.thread != nullptr) return started.id;
    // Without a reader the command is waited for here; its output is lost.
    ::WaitForSingleObject(started.process, INFINITE);
    DWORD code = kCannotStart;
    if (::GetExitCodeProcess(started.process, &code)) started.exitCode = code;
  }
  state.ended.Push(&started);
  return started.id;
}

std::optional<ProcessSet::Ended> ProcessSet::Wait(bool block) {
  State& state = *state_;
  if (state.children.empty()) return std::nullopt;
  Child* child = nullptr;
  if (!state.reaped.empty()) {
    child = state.reaped.front();
    state.reaped.pop_front();
  } else if ((child = state.ended.Pop(block)) == nullptr) {
    return std::nullopt;
  }
  if (child->thread != nullptr) ::WaitForSingleObject(child->thread, INFINITE);
  Ended done{child->id, child->exitCode, std::move(child->streams[0].text),
             std::move(child->streams[1].text)};
  CloseHandles(*child);
  state.children.erase(child->id);
  state.GiveBack();
  return done;
}

std::size_t ProcessSet::Running() const {
  return state_->children.size();
}

namespace {

/// vexor's environment block with MAKEFLAGS (names ignore case here) set to `makeflags`.
std::wstring EnvironmentWith(const std::wstring& makeflags) {
  std::wstring block;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0';
       entry += std::wcslen(entry) + 1) {
    if (::_wcsnicmp(entry, L"MAKEFLAGS=", 10) != 0) block.append(entry).push_back(L'\0');
  }
  if (strings != nullptr) ::FreeEnvironmentStringsW(strings);
  block.append(L"MAKEFLAGS=" + makeflags).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

}  // namespace

// make's form on Windows: a named semaphore holding the tokens, named in MAKEFLAGS.
std::string ProcessSet::OfferJobs(std::size_t limit) {
  State& state = *state_;
  if (!state.unusable.empty()) return state.unusable;
  if (state.tokens != nullptr || !state.environment.empty() || limit < 2) return {};
  std::string name = "vexor_jobs_" + std::to_string(::GetCurrentProcessId());
  LONG count = static_cast<LONG>(limit - 1);
  state.tokens = ::CreateSemaphoreW(nullptr, count, count, Wide(name).c_str());
  if (state.tokens != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(state.tokens);
    state.tokens = nullptr;
  }
  if (state.tokens == nullptr) return {};
  std::string makeflags;
  GetEnvironmentText("MAKEFLAGS", makeflags);
  if (!makeflags.empty()) makeflags += ' ';
  makeflags += "-j" + std::to_string(limit) + " --jobserver-auth=" + name;
  state.environment = EnvironmentWith(Wide(makeflags));
  return {};
}

// The semaphore offered goes away with its last handle.
void ProcessSet::EndJobs() {
  State& state = *state_;
  if (state.tokens == nullptr) return;
  state.GiveBackTo(0);
  ::CloseHandle(state.tokens);
  state.tokens = nullptr;
}

std::size_t MaxRunningProcesses() {
  // Handles are not the bound here; threads and memory are, long before 1,024.
  return 1024;
}

}  // namespace vexor::platform
