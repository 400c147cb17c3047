#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "run/command_log.h"
#include "run/file_status_cache.h"
#include "support/host.h"

namespace vexor {

/// What the dependency lines of a run share from one line to the next: the depfile a directive
/// gave the next one, what was learnt of files, and the command log.
class DependencyState {
 public:
  explicit DependencyState(Host& host) : FileTimes(host) {}

  /// Makes `depfile` (as the directive named it) the one the next dependency line of the target
  /// at call depth `depth` (target calls alone, loop passes not counted) reads, in place of any
  /// pending one.
  void GiveDepfile(std::string depfile, std::uint32_t depth) {
    pending_ = std::move(depfile);
    pendingDepth_ = depth;
  }
  /// The pending depfile, taken, when it was given at call depth `depth`; empty otherwise.
  std::string TakeDepfile(std::uint32_t depth) {
    if (pending_.empty() || pendingDepth_ != depth) return {};
    return std::exchange(pending_, std::string());
  }
  /// Drops a pending depfile that no dependency line of the target at call depth `depth` took.
  void DropDepfile(std::uint32_t depth) {
    if (pendingDepth_ >= depth) pending_.clear();
  }

  /// What the dependency check and `exists` have learnt of files since the file system last
  /// may have changed: it forgets by itself at every change that passes through the host.
  FileStatusCache FileTimes;
  /// The command log a script turned on; off until then.
  CommandLog Log;

 private:
  std::string pending_;  ///< the depfile pending; empty when there is none
  std::uint32_t pendingDepth_ = 0;
};

}  // namespace vexor
