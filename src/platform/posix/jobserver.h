#pragma once

// The make jobserver on POSIX: a pipe or FIFO holding one byte per job that may run beside the
// first. A process set joins the one it was started under, or offers its commands one of its
// own and draws from it the same way.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/jobserver_auth.h"

namespace vexor::platform {

class Jobserver {
 public:
  Jobserver() = default;
  ~Jobserver() { End(); }
  Jobserver(const Jobserver&) = delete;
  Jobserver& operator=(const Jobserver&) = delete;

  /// Joins the jobserver MAKEFLAGS names, when it names a FIFO that opens or two open pipe
  /// descriptors; one it names and cannot be used is noted in Unusable.
  void JoinFromEnvironment();
  /// Empty, or the MAKEFLAGS word of a jobserver that cannot be used and why:
  /// "--jobserver-auth=fifo:/f: not a FIFO".
  const std::string& Unusable() const { return unusable_; }
  /// Without one joined or unusable, offers the commands a jobserver of `limit` jobs, made by
  /// the next MakeOffered. Once only; nothing for a limit of 1.
  void Offer(std::size_t limit);
  /// Makes the jobserver offered, if it is not yet made: a FIFO holding `limit` - 1 tokens in a
  /// private temporary directory, joined; the commands get MAKEFLAGS naming it, as a path and as
  /// two descriptors they inherit. Nothing when it cannot be made. Called before each start, so
  /// that a block whose commands never start makes none.
  void MakeOffered();
  /// The descriptors the commands must inherit, -1 when none: the read and write ends MAKEFLAGS
  /// names for makes that do not read the FIFO form.
  int InheritedRead() const { return inheritRead_; }
  int InheritedWrite() const { return inheritWrite_; }
  /// The descriptor a token is read from, to wait on; -1 with no jobserver.
  int ReadFd() const { return read_; }
  /// Tokens now held.
  std::size_t Held() const { return held_.size(); }
  /// Takes a token without waiting; false when none is free now. A jobserver that fails
  /// (closed by its owner, an error) is left, and the commands run by the -p limit alone.
  bool TryTake();
  /// Gives back tokens until at most `keep` are held.
  void GiveBackTo(std::size_t keep);
  /// The environment the commands get: null for vexor's own, else one naming the FIFO offered.
  char* const* Environment();
  /// Gives back every token, closes the descriptors and removes the FIFO offered.
  void End();

 private:
  /// Joins the jobserver `auth` names; empty, or why it cannot be used.
  std::string Join(const JobserverAuth& auth);
  void Leave();

  int read_ = -1;
  int write_ = -1;
  bool ownWrite_ = false;      // write_ is vexor's own descriptor, closed at the end
  bool readMayBlock_ = false;  // read_ is not non-blocking: read only when poll shows a byte
  int inheritRead_ = -1;       // the offered FIFO's blocking ends, for the commands
  int inheritWrite_ = -1;
  std::vector<char> held_;   // the bytes taken, given back as they came
  std::size_t offered_ = 0;  // the limit of the jobserver offered and not yet made; 0: none
  std::string directory_;    // the private directory of the FIFO offered; empty: none
  std::string unusable_;     // the jobserver named and not joined, and why
  std::vector<std::string> environment_;
  std::vector<char*> environmentPointers_;
};

}  // namespace vexor::platform
