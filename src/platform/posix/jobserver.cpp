#include "platform/posix/jobserver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/jobserver_auth.h"
#include "platform/platform.h"
#include "platform/posix/system_error.h"
#include "platform/posix/temporary_files.h"

extern char** environ;

namespace vexor::platform {

void Jobserver::JoinFromEnvironment() {
  std::string makeflags;
  if (!GetEnvironmentText("MAKEFLAGS", makeflags)) return;
  JobserverAuth auth = ParseJobserverAuth(makeflags);
  std::string why = Join(auth);
  if (!why.empty()) unusable_ = auth.word + ": " + why;
}

std::string Jobserver::Join(const JobserverAuth& auth) {
  if (auth.kind == JobserverAuth::Kind::kNone) return {};
  if (auth.kind == JobserverAuth::Kind::kFifo) {
    // Opened without waiting, as anything may stand at the path; read and write through one
    // descriptor: opened for both, the FIFO never reads as ended.
    int fd = ::open(auth.name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return SystemErrorText("open", auth.name);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) {
      ::close(fd);
      return "not a FIFO";
    }
    read_ = write_ = fd;
    return {};
  }
  if (auth.kind != JobserverAuth::Kind::kDescriptors) return "not fifo:PATH or two descriptors R,W";
  // make closes the descriptors before commands it does not count as recursive ones; then
  // their numbers name nothing, or something else.
  for (int fd : {auth.read, auth.write}) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
      return "descriptor " + std::to_string(fd) + " is not open (add '+' to the parent make rule)";
    if (!S_ISFIFO(status.st_mode)) return "descriptor " + std::to_string(fd) + " is not a pipe";
  }
#ifdef VEXOR_HAVE_PROC_FD_REOPEN
  // The read end is shared with make and every other client: making it non-blocking would
  // change it for them too. Opened again through Linux's /proc, it is a read end of vexor's own.
  std::string own = "/proc/self/fd/" + std::to_string(auth.read);
  read_ = ::open(own.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
  if (read_ < 0) {
    read_ = ::fcntl(auth.read, F_DUPFD_CLOEXEC, 0);
    readMayBlock_ = true;
  }
  write_ = auth.write;
  return {};
}

void Jobserver::Offer(std::size_t limit) {
  if (read_ >= 0 || !unusable_.empty() || !directory_.empty() || offered_ != 0 || limit < 2) return;
  offered_ = limit;
}

void Jobserver::MakeOffered() {
  if (offered_ == 0) return;
  const std::size_t limit = offered_;
  offered_ = 0;
  std::string directory = TemporaryDirectory() + "/vexor-jobs-XXXXXX";
  if (::mkdtemp(directory.data()) == nullptr) return;
  directory_ = directory;
  std::string fifo = directory + "/fifo";
  if (::mkfifo(fifo.c_str(), 0600) != 0 ||
      (read_ = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) < 0) {
    End();
    return;
  }
  write_ = read_;
  ownWrite_ = true;
  std::string tokens(limit - 1, '+');
  if (::write(write_, tokens.data(), tokens.size()) != static_cast<ssize_t>(tokens.size())) {
    End();
    return;
  }
  // make before 4.4 stops at the FIFO form ("invalid --jobserver-auth string"), and every make
  // takes the last --jobserver-auth word: the descriptors, blocking ends of the same FIFO, come
  // last, so that every make shares the tokens, while the path stays there for the readers
  // that look for it. The FIFO has a reader and a writer already, so neither open waits.
  inheritRead_ = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  inheritWrite_ = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  if (inheritRead_ < 0 || inheritWrite_ < 0) {
    End();
    return;
  }
  std::string makeflags;
  GetEnvironmentText("MAKEFLAGS", makeflags);
  if (!makeflags.empty()) makeflags += ' ';
  makeflags += "-j" + std::to_string(limit) + " --jobserver-auth=fifo:" + fifo +
               " --jobserver-auth=" + std::to_string(inheritRead_) + ',' +
               std::to_string(inheritWrite_);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "MAKEFLAGS=", 10) != 0) environment_.push_back(*entry);
  }
  environment_.push_back("MAKEFLAGS=" + makeflags);
}

char* const* Jobserver::Environment() {
  if (environment_.empty()) return nullptr;
  if (environmentPointers_.empty()) {
    for (std::string& entry : environment_)
      environmentPointers_.push_back(entry.data());
    environmentPointers_.push_back(nullptr);
  }
  return environmentPointers_.data();
}

bool Jobserver::TryTake() {
  if (read_ < 0) return false;
  // A descriptor shared with others that could not be reopened may block: it is read only
  // when poll shows a byte, and another client may still take that byte first.
  pollfd ready{read_, POLLIN, 0};
  if (readMayBlock_ && (::poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0)) {
    if ((ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (ready.revents & POLLIN) == 0)
      Leave();
    return false;
  }
  char token = 0;
  ssize_t n = ::read(read_, &token, 1);
  if (n == 1) {
    held_.push_back(token);
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  Leave();
  return false;
}

void Jobserver::GiveBackTo(std::size_t keep) {
  while (held_.size() > keep) {
    char token = held_.back();
    held_.pop_back();
    ssize_t n;
    do {
      n = ::write(write_, &token, 1);
    } while (n < 0 && errno == EINTR);
  }
}

void Jobserver::Leave() {
  GiveBackTo(0);
  if (read_ >= 0 && read_ != write_) ::close(read_);
  if (write_ >= 0 && (ownWrite_ || write_ == read_)) ::close(write_);
  read_ = write_ = -1;
  ownWrite_ = false;
  readMayBlock_ = false;
}

void Jobserver::End() {
  offered_ = 0;
  Leave();
  for (int* end : {&inheritRead_, &inheritWrite_}) {
    if (*end >= 0) ::close(*end);
    *end = -1;
  }
  if (directory_.empty()) return;
  ::unlink((directory_ + "/fifo").c_str());
  ::rmdir(directory_.c_str());
  directory_.clear();
  environment_.clear();
  environmentPointers_.clear();
}

}  // namespace vexor::platform
