#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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
  /// Drops every remembered answer.
  void Forget() {
    // Called before every command line: an empty table is left as it is.
    if (!answers_.empty()) answers_.clear();
    last_ = nullptr;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };

  Host& host_;
  using Answers =
      std::unordered_map<std::string, std::optional<std::uint64_t>, Hash, std::equal_to<>>;
  Answers answers_;
  /// The entry asked for last (nodes stay put): a path named many times in a row costs one
  /// comparison each time after the first.
  const Answers::value_type* last_ = nullptr;
};

}  // namespace vexor
