#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "support/text_buffer.h"

namespace vexor {

/// Where each target label first occurs in the script text. The text does not change during a
/// run, so one pass over it finds the first place of every bracketed span; when it does change
/// (or another text is given) everything found so far is dropped.
class TargetLabels {
 public:
  /// As `script.MoveToStart()` then `script.Find(label)`: the first occurrence anywhere in the
  /// text, case-sensitive, or kNotFound; the cursor is left on it, or at the end.
  std::uint32_t Find(TextBuffer& script, std::string_view label);
  /// Drops every position found; a newly loaded script starts so.
  void Forget();

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  /// One pass over `script`: the first position of every "[" up to the next "]".
  void IndexSpans(const TextBuffer& script);

  /// The text the positions were found in, as it stood then.
  const TextBuffer* script_ = nullptr;
  const char* storage_ = nullptr;
  std::uint64_t revision_ = 0;
  /// Labels found by a plain search (those the pass cannot hold), and the first position of each
  /// span the pass met.
  std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> positions_;
  std::unordered_map<std::string_view, std::uint32_t, NameHash, std::equal_to<>> spans_;
};

}  // namespace vexor
