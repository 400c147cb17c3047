// Several commands at once on POSIX: each with two pipes for its output and, on Linux, a process
// descriptor, all waited for in one poll.
//
// Every descriptor is opened close-on-exec, so a command holds only its own pipes' write ends,
// as its standard output and standard error; when it exits they close unless a process it left
// holds them. That is why a command counts as ended when its process descriptor says it has
// exited, not at end-of-file. Without process descriptors (other systems, older kernels) the
// poll looks at the pipe SIGCHLD writes to (child_ends.h), and each note has every command
// without one asked whether it has ended.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <vector>

#include "platform/captured_text.h"
#include "platform/platform.h"
#include "platform/posix/child_ends.h"
#include "platform/posix/jobserver.h"
#include "platform/posix/pipe.h"
#include "platform/posix/spawn.h"
#include "platform/posix/start_child.h"

namespace vexor::platform {

namespace {

struct Stream {
  int fd = -1;
  CapturedText text;
};

struct Child {
  pid_t pid = 0;
  int pidfd = -1;
  Stream streams[2];  // standard output, standard error
};

void Close(Stream& stream) {
  if (stream.fd >= 0) ::close(stream.fd);
  stream.fd = -1;
}

/// Reads once from `stream`, which poll showed readable, so the read does not wait; closes it
/// at end-of-file. False when nothing more can come.
bool ReadOnce(Stream& stream) {
  char buffer[65536];
  ssize_t n;
  do {
    n = ::read(stream.fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    stream.text.Append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  Close(stream);
  return false;
}

/// Takes what the pipe of a command that has exited holds, and closes it. `seen` is what a poll
/// made after the exit showed, or -1 when none did. With no writer left (POLLHUP) a read cannot
/// wait, so the pipe is read to its end; otherwise a process the command left holds it, and only
/// what is there now is taken.
void TakeRest(Stream& stream, int seen) {
  if (stream.fd < 0) return;
  if (seen >= 0 && (seen & POLLIN) == 0 && (seen & POLLHUP) != 0) return Close(stream);
  if (seen >= 0 && (seen & POLLHUP) != 0) {
    while (ReadOnce(stream)) {
    }
    return;
  }
  for (;;) {
    pollfd ready{stream.fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0 || (ready.revents & (POLLIN | POLLHUP)) == 0) break;
    if (!ReadOnce(stream)) return;
  }
  Close(stream);
}

}  // namespace

struct ProcessSet::State {
  std::uint64_t lastId = 0;
  std::map<std::uint64_t, Child> running;
  std::deque<Ended> ended;       // ended and not yet handed over
  Jobserver jobs;                // a token for each running command beyond the first
  int null = -1;                 // the null device, every command's standard input
  std::size_t withoutPidfd = 0;  // running commands the kernel gave no process descriptor
  int childEnds = -1;            // the pipe of WatchChildEnds, once one is without
  std::vector<pollfd> fds;       // what a poll looks at, kept from one poll to the next

  /// Queues the command at `it`, whose process has exited with `status`, as ended, with what
  /// its pipes hold; `seen` as TakeRest takes it, for each stream.
  void Finish(std::map<std::uint64_t, Child>::iterator it, int status, const int (&seen)[2]) {
    Child& child = it->second;
    Untrack(child.pid);
    Ended done{it->first, ExitCodeOf(status), {}, {}};
    for (int i = 0; i < 2; ++i)
      TakeRest(child.streams[i], seen[i]);
    done.out = std::move(child.streams[0].text);
    done.err = std::move(child.streams[1].text);
    if (child.pidfd >= 0) {
      ::close(child.pidfd);
    } else {
      --withoutPidfd;
    }
    running.erase(it);
    jobs.GiveBackTo(running.empty() ? 0 : running.size() - 1);
    ended.push_back(std::move(done));
  }

  /// Reaps the child of `it` when it has exited; true when it had.
  bool Reap(std::map<std::uint64_t, Child>::iterator it, const int (&seen)[2]) {
    int status = 0;
    pid_t pid;
    do {
      pid = ::waitpid(it->second.pid, &status, WNOHANG);
    } while (pid < 0 && errno == EINTR);
    if (pid == 0) return false;
    // Reaped by someone else (an error): it has ended all the same, with the fixed code.
    if (pid < 0) status = kCannotStart << 8;
    Finish(it, status, seen);
    return true;
  }

  /// Takes the token a command started beside the running ones needs. Waiting for one, it
  /// reaps commands as they end, which may leave no other running (then none is needed).
  void TakeToken() {
    while (jobs.ReadFd() >= 0 && jobs.Held() < running.size()) {
      if (jobs.TryTake()) continue;
      Poll(true, jobs.ReadFd());
    }
  }

  /// Reads whatever the pipes hold and queues the commands that have exited, waiting for a
  /// pipe, a command's end or `also` (-1: none) when `block`.
  void Poll(bool block, int also = -1);
};

void ProcessSet::State::Poll(bool block, int also) {
  // The process descriptors come first: Linux's poll looks at the descriptors in order, so a
  // pipe of a command seen ended is looked at after the command closed its ends, and is usually
  // seen hung up and empty, closed without a read. Nothing else is trusted (TakeRest): any other
  // state is looked at again.
  const bool watching = withoutPidfd > 0 && childEnds >= 0;
  fds.assign({{also, POLLIN, 0}, {watching ? childEnds : -1, POLLIN, 0}});
  for (auto& [id, child] : running)
    fds.push_back({child.pidfd, POLLIN, 0});  // -1 without one: poll skips it
  const std::size_t pipesAt = fds.size();
  for (auto& [id, child] : running) {
    for (Stream& stream : child.streams)
      fds.push_back({stream.fd, POLLIN, 0});
  }
  // Where not even the pipe of child ends could be made, every look asks, every 10 ms.
  int timeout = !block ? 0 : withoutPidfd > 0 && !watching ? 10 : -1;
  if (::poll(fds.data(), fds.size(), timeout) < 0) return;
  const bool someEnded = !watching || (fds[1].revents != 0 && TakeChildEnds());
  std::size_t index = 0;
  for (auto it = running.begin(); it != running.end(); ++index) {
    auto next = std::next(it);
    Child& child = it->second;
    const pollfd* pipes = &fds[pipesAt + 2 * index];
    bool mayHaveExited = child.pidfd < 0 ? someEnded : fds[2 + index].revents != 0;
    // Without a process descriptor, what the pipes showed may have been looked at before the
    // exit: none of it is trusted.
    int seen[2] = {child.pidfd < 0 ? -1 : pipes[0].revents,
                   child.pidfd < 0 ? -1 : pipes[1].revents};
    if (!mayHaveExited || !Reap(it, seen)) {
      for (int i = 0; i < 2; ++i) {
        if (child.streams[i].fd < 0 || pipes[i].revents == 0) continue;
        if ((pipes[i].revents & POLLIN) != 0) {
          ReadOnce(child.streams[i]);
        } else {
          Close(child.streams[i]);  // hung up without data: the command closed it
        }
      }
    }
    it = next;
  }
}

ProcessSet::ProcessSet() : state_(std::make_unique<State>()) {
  state_->jobs.JoinFromEnvironment();
}

ProcessSet::~ProcessSet() {
  for (auto& [id, child] : state_->running) {
    Untrack(child.pid);
    if (child.pidfd >= 0) ::close(child.pidfd);
    for (Stream& stream : child.streams)
      Close(stream);
  }
  if (state_->null >= 0) ::close(state_->null);
}

std::string ProcessSet::OfferJobs(std::size_t limit) {
  state_->jobs.Offer(limit);
  return state_->jobs.Unusable();
}

void ProcessSet::EndJobs() {
  state_->jobs.End();
}

std::uint64_t ProcessSet::Start(const std::string& commandLine) {
  State& state = *state_;
  std::uint64_t id = ++state.lastId;
  state.jobs.MakeOffered();  // this command's MAKEFLAGS names it already
  state.TakeToken();
  if (state.null < 0) state.null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Made before a command's own descriptors, among what the set keeps for every command.
  if (!StartsGiveProcessDescriptors()) state.childEnds = WatchChildEnds();
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  int pidfd = -1;
  pid_t pid = -1;
  if (state.null >= 0 && OpenPipe(out) && OpenPipe(err)) {
    // dup2 in the child clears close-on-exec on the copies it makes, and only on them; a
    // descriptor put on itself is inherited with close-on-exec cleared: the jobserver's ends.
    Placement places[5] = {{state.null, 0}, {out[1], 1}, {err[1], 2}};
    std::size_t count = 3;
    for (int end : {state.jobs.InheritedRead(), state.jobs.InheritedWrite()}) {
      if (end >= 0) places[count++] = {end, end};
    }
    pid = SpawnCommand(commandLine, std::span(places, count), state.jobs.Environment(), &pidfd);
  }
  // The child has its copies of the write ends; the read ends stay only for a running command.
  for (int end : {out[1], err[1], pid < 0 ? out[0] : -1, pid < 0 ? err[0] : -1}) {
    if (end >= 0) ::close(end);
  }
  if (pid < 0) {
    state.ended.push_back({id, kCannotStart, {}, {}});
    return id;
  }
  Child& child = state.running[id];
  child.pid = pid;
  child.pidfd = pidfd;
  if (pidfd < 0) {
    ++state.withoutPidfd;
    if (state.childEnds < 0) state.childEnds = WatchChildEnds();  // a kernel without them
  }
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
    state.Poll(block);
    if (!block && state.ended.empty()) return std::nullopt;
  }
}

std::size_t ProcessSet::Running() const {
  return state_->running.size() + state_->ended.size();
}

std::size_t MaxRunningProcesses() {
  // A running command holds two pipe ends, its process descriptor and up to two spill files
  // here; starting one opens four more for a moment. Some room is left for the script,
  // generated files and stdio.
  rlimit limit{};
  std::size_t open = 1024;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    open = static_cast<std::size_t>(limit.rlim_cur);
  std::size_t room = open > 64 ? (open - 32) / 5 : 1;
  return std::clamp<std::size_t>(room, 1, 1024);
}

}  // namespace vexor::platform
