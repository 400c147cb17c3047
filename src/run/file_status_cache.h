#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/host.h"

namespace vexor {

/// The host's answers to "missing, or last-write time" for the paths a run asks about, each
/// asked of the host once while no file may have changed. The paths are keys as written; every
/// change of a file or of the current directory passes through the host, which counts it
/// (Host::FileChanges), and an answer learnt before a change is forgotten by itself.
class FileStatusCache {
 public:
  explicit FileStatusCache(Host& host) : host_(host) {}

  /// The host's FileTime of `path`, remembered since the host last counted a change, or since
  /// the last Forget.
  std::optional<std::uint64_t> FileTime(std::string_view path);
  /// Drops every remembered answer, at a cost of the answers held: for a change the host does
  /// not see (a command shown under -n stands for one that would have changed files).
  void Forget() {
    if (!entries_.empty()) ForgetAll();
  }

 private:
  struct Entry {
    std::string path;
    std::size_t hash;
    std::size_t slot;  ///< where the table points at it
    std::optional<std::uint64_t> answer;
  };
  /// Forget, with answers held.
  void ForgetAll();
  /// Doubles the table and enters every answer again.
  void Grow();

  Host& host_;
  /// The host's FileChanges() when the answers held were learnt.
  std::uint64_t changes_ = 0;
  std::vector<Entry> entries_;
  /// Open addressing, linear probing: entry index + 1, or 0 for a free slot. A power of two in
  /// size, at most half full.
  std::vector<std::uint32_t> slots_;
};

}  // namespace vexor
