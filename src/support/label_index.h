#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "support/table_array.h"
#include "support/text_buffer.h"

namespace vexor {

/// Where each target label first occurs in the script text. The text does not change during a
/// run, so its bracketed spans are indexed once, front to back and only as far as a look-up
/// needs; when it does change (or another text is given) everything found so far is dropped.
class LabelIndex {
 public:
  /// As `script.MoveToStart()` then `script.Find(label)`: the first occurrence anywhere in the
  /// text, case-sensitive, or kNotFound; the cursor is left on it, or at the end.
  std::uint32_t Find(TextBuffer& script, std::string_view label);
  /// Drops every position found; a newly loaded script starts so.
  void Forget();

 private:
  /// One indexed span: where it starts in the text, its length and the top bits of its hash,
  /// which settle most mismatches without reading the text. Empty when `length` is 0 (a span
  /// holds at least "[" and "]").
  struct Slot {
    std::uint32_t at = 0;
    std::uint16_t length = 0;
    std::uint16_t tag = 0;
  };
  /// Starts an empty index of `script`, sized from the number of "[" in it.
  void Restart(TextBuffer& script);
  /// The first position of the span `label`, indexing further spans until it is met; kNotFound
  /// when the whole text has none.
  std::uint32_t FindSpan(std::string_view label);
  /// Reads the next spans into `ahead_` and fetches their slots; false when the text has none.
  bool ReadAhead();
  /// The slot holding `span`, or the empty slot where it belongs.
  Slot& SlotFor(std::string_view span, std::uint64_t hash);

  /// The text the positions were found in, as it stood then, up to its first NUL.
  const TextBuffer* script_ = nullptr;
  std::uint64_t revision_ = 0;
  std::string_view text_;
  /// How far the spans have been read: the next "[" to look at, and the first "]" at or after
  /// it once known.
  std::size_t nextOpen_ = 0;
  std::size_t close_ = 0;
  /// How much text the plain searches for labels past the indexed spans have read.
  std::size_t searched_ = 0;
  /// Open addressing with linear probing; a power of two at least twice the spans it may hold,
  /// so it never grows.
  TableArray<Slot> slots_;
  /// Spans read past `nextOpen_` and not yet entered, with their hashes. Entering spans one at
  /// a time in a table larger than the caches waits on memory once per span; reading a batch
  /// ahead and fetching their slots first lets those waits overlap.
  struct Ahead {
    std::uint32_t at;
    std::uint16_t length;
    std::uint64_t hash;
  };
  std::array<Ahead, 16> ahead_{};
  std::size_t aheadAt_ = 0;
  std::size_t aheadCount_ = 0;
  /// Labels found by a plain search (those no single span can hold).
  std::unordered_map<std::string, std::uint32_t> positions_;
};

}  // namespace vexor
