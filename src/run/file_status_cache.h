#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/host.h"

namespace vexor {

/// The host's answers to "missing, or last-write time" for the paths a run asks about, each
/// asked of the host once until Forget. The paths are keys as written, so whoever changes the
/// file system or the current directory calls Forget.
class FileStatusCache {
 public:
  explicit FileStatusCache(Host& host) : host_(host) {}

  /// The host's FileTime of `path`, remembered since the last Forget.
  std::optional<std::uint64_t> FileTime(std::string_view path);
  /// Drops every remembered answer, at a cost of the answers held (it runs before every
  /// command line).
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
  std::vector<Entry> entries_;
  /// Open addressing, linear probing: entry index + 1, or 0 for a free slot. A power of two in
  /// size, at most half full.
  std::vector<std::uint32_t> slots_;
};

}  // namespace vexor
