// Several commands at once on POSIX: each with two pipes for its output, all waited for in one
// poll over the pipes and a self-pipe that SIGCHLD writes to.
//
// Every descriptor is opened close-on-exec, so a command holds only its own pipes' write ends,
// as its standard output and standard error; when it exits they close unless a process it left
// holds them. That is why a command counts as ended when it is reaped, not at end-of-file.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>

#include "platform/captured_text.h"
#include "platform/platform.h"
#include "platform/posix/jobserver.h"
#include "platform/posix/spawn.h"

namespace vexor::platform {

namespace {

// The self-pipe the SIGCHLD handler writes to; made once, for the process.
int gWake[2] = {-1, -1};
// Set by the handler, cleared before each reaping: a look without waiting that finds it clear
// knows without a system call that nothing has ended.
volatile sig_atomic_t gChildEnded = 0;
bool gCatching = false;  // SIGCHLD goes to OnChildEnd

void OnChildEnd(int) {
  int savedErrno = errno;
  gChildEnded = 1;
  char byte = 0;
  [[maybe_unused]] ssize_t ignored = ::write(gWake[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

void CatchChildEnd(bool on) {
  // Switched only when it changes: a block's commands may all end before the next one starts.
  if (on == gCatching) return;
  if (on && gWake[0] < 0 && ::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
  struct sigaction action {};
  action.sa_handler = on ? OnChildEnd : SIG_DFL;
  action.sa_flags = SA_NOCLDSTOP | SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGCHLD, &action, nullptr);
  gCatching = on;
}

namespace {

struct Stream {
  int fd = -1;
  CapturedText text;
};

struct Child {
  pid_t pid = 0;
  Stream streams[2];  // standard output, standard error
};

/// Reads what `stream` holds now; closes it at end-of-file.
void Drain(Stream& stream) {
  char buffer[65536];
  while (stream.fd >= 0) {
    ssize_t n = ::read(stream.fd, buffer, sizeof buffer);
    if (n > 0) {
      stream.text.Append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) {
      ::close(stream.fd);
      stream.fd = -1;
    }
    return;
  }
}

void Close(Stream& stream) {
  if (stream.fd >= 0) ::close(stream.fd);
  stream.fd = -1;
}

}  // namespace

std::FILE* OpenSpillFile() {
  std::FILE* file = std::tmpfile();
  if (file != nullptr) ::fcntl(::fileno(file), F_SETFD, FD_CLOEXEC);
  return file;
}

struct ProcessSet::State {
  std::uint64_t lastId = 0;
  std::map<std::uint64_t, Child> running;
  std::deque<Ended> ended;  // ended and not yet handed over
  Jobserver jobs;           // a token for each running command beyond the first

  /// Queues the command at `it`, whose process has exited with `status`, as ended, with what
  /// its pipes hold now.
  void Finish(std::map<std::uint64_t, Child>::iterator it, int status) {
    Ended done{it->first, ExitCodeOf(status), {}, {}};
    for (Stream& stream : it->second.streams) {
      Drain(stream);
      Close(stream);
    }
    done.out = std::move(it->second.streams[0].text);
    done.err = std::move(it->second.streams[1].text);
    running.erase(it);
    jobs.GiveBackTo(running.empty() ? 0 : running.size() - 1);
    ended.push_back(std::move(done));
  }

  /// Reaps every command that has exited, without blocking. Every child of vexor is one of its
  /// commands, and a single command is never waited for while a set has any: asking for any
  /// child costs one call per ended command and one more, not one per running command.
  void Reap() {
    for (;;) {
      int status = 0;
      pid_t pid = ::waitpid(-1, &status, WNOHANG);
      if (pid <= 0) return;
      auto it = std::find_if(running.begin(), running.end(),
                             [pid](const auto& entry) { return entry.second.pid == pid; });
      if (it == running.end()) continue;
      Untrack(pid);
      Finish(it, status);
    }
  }

  /// Takes the token a command started beside the running ones needs. Waiting for one, it
  /// reaps commands as they end, which may leave no other running (then none is needed).
  void TakeToken() {
    while (jobs.ReadFd() >= 0 && jobs.Held() < running.size()) {
      if (jobs.TryTake()) continue;
      if (Poll(true, jobs.ReadFd())) Reap();
    }
  }

  /// Reads whatever the pipes hold, waiting for a pipe, a command's end or `also` (-1: none)
  /// when `block`; true when a command may have exited since the last call.
  bool Poll(bool block, int also = -1) {
    std::vector<pollfd> fds{{gWake[0], POLLIN, 0}, {also, POLLIN, 0}};
    std::vector<Stream*> streams{nullptr, nullptr};
    for (auto& [id, child] : running) {
      for (Stream& stream : child.streams) {
        if (stream.fd < 0) continue;
        fds.push_back({stream.fd, POLLIN, 0});
        streams.push_back(&stream);
      }
    }
    // Without a self-pipe (none could be made) the wait looks for ended commands every 10 ms.
    bool noWake = gWake[0] < 0;
    int timeout = !block ? 0 : noWake ? 10 : -1;
    if (::poll(fds.data(), fds.size(), timeout) <= 0) return noWake;
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents != 0) Drain(*streams[i]);
    }
    if (fds[0].revents == 0) return noWake;
    // Emptied before the reaping: a command that exits after this writes to it again. One read
    // takes the bytes of many ends; any left wake the next poll at once.
    gChildEnded = 0;
    char bytes[4096];
    [[maybe_unused]] ssize_t ignored = ::read(gWake[0], bytes, sizeof bytes);
    return true;
  }
};

ProcessSet::ProcessSet() : state_(std::make_unique<State>()) {
  state_->jobs.JoinFromEnvironment();
}

ProcessSet::~ProcessSet() {
  for (auto& [id, child] : state_->running) {
    Untrack(child.pid);
    for (Stream& stream : child.streams)
      Close(stream);
  }
  CatchChildEnd(false);
}

void ProcessSet::OfferJobs(std::size_t limit) {
  state_->jobs.Offer(limit);
}

void ProcessSet::EndJobs() {
  state_->jobs.End();
}

std::uint64_t ProcessSet::Start(const std::string& commandLine) {
  std::uint64_t id = ++state_->lastId;
  CatchChildEnd(true);
  state_->TakeToken();
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    state_->ended.push_back({id, kCannotStart, {}, {}});
    return id;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    state_->ended.push_back({id, kCannotStart, {}, {}});
    return id;
  }
  // dup2 in the child clears close-on-exec on the copies it makes, and only on them.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // A descriptor put on itself is inherited with close-on-exec cleared: the jobserver's ends.
  for (int end : {state_->jobs.InheritedRead(), state_->jobs.InheritedWrite()}) {
    if (end >= 0) posix_spawn_file_actions_adddup2(&actions, end, end);
  }
  pid_t pid = SpawnCommand(commandLine, &actions, state_->jobs.Environment());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    state_->ended.push_back({id, kCannotStart, {}, {}});
    return id;
  }
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  ::fcntl(err[0], F_SETFL, O_NONBLOCK);
  Child& child = state_->running[id];
  child.pid = pid;
  child.streams[0].fd = out[0];
  child.streams[1].fd = err[0];
  return id;
}

std::optional<ProcessSet::Ended> ProcessSet::Wait(bool block) {
  State& state = *state_;
  for (;;) {
    if (!state.ended.empty()) {
      Ended done = std::move(state.ended.front());
      state.ended.pop_front();
      return done;
    }
    if (state.running.empty()) return std::nullopt;
    // Output waiting in the pipes is read at the next look that finds an end, or at the next
    // wait: a chatty command may pause until then, the interpreter pays nothing for a look.
    if (!block && gChildEnded == 0 && gWake[0] >= 0) return std::nullopt;
    if (state.Poll(block)) {
      state.Reap();
    } else if (!block) {
      return std::nullopt;
    }
  }
}

std::size_t ProcessSet::Running() const {
  return state_->running.size() + state_->ended.size();
}

std::size_t MaxRunningProcesses() {
  // A running command holds two pipe ends and up to two spill files here; starting one opens
  // four more for a moment. Some room is left for the script, generated files and stdio.
  rlimit limit{};
  std::size_t open = 1024;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    open = static_cast<std::size_t>(limit.rlim_cur);
  std::size_t room = open > 64 ? (open - 32) / 4 : 1;
  return std::clamp<std::size_t>(room, 1, 1024);
}

}  // namespace vexor::platform
