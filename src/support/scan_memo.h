#pragma once

#include <array>
#include <cstdint>

#include "support/char_set.h"
#include "support/text_buffer.h"

namespace vexor {

/// What a scan of one text found at a few of its places: for each place, where the scan ended
/// and a small answer. It answers only for the text it was filled from, unchanged (the same
/// buffer, storage, revision and delimiters); any other text empties it first. A loop body or
/// a target read again for every pass is then scanned once.
class ScanMemo {
 public:
  struct Entry {
    std::uint32_t at = kNotFound;
    std::uint32_t end = 0;
    std::uint32_t answer = 0;
  };
  /// The entry remembered for position `at` of `text`, or null. The entry stays valid until
  /// the next Remember.
  const Entry* Find(const TextBuffer& text, std::uint32_t at) const {
    if (!Holds(text)) return nullptr;
    const Entry& entry = entries_[SlotOf(at)];
    return entry.at == at ? &entry : nullptr;
  }
  /// Remembers `end` and `answer` for position `at` of `text`, in place of what another place
  /// sharing its slot left.
  void Remember(const TextBuffer& text, std::uint32_t at, std::uint32_t end, std::uint32_t answer);

 private:
  static constexpr std::uint32_t kSlotBits = 4;
  /// The high bits of a multiplicative hash: the lines of a body, a few dozen bytes apart,
  /// take different slots.
  static std::uint32_t SlotOf(std::uint32_t at) { return (at * 0x9E3779B1u) >> (32 - kSlotBits); }
  bool Holds(const TextBuffer& text) const {
    return &text == text_ && text.View().data() == data_ && text.Revision() == revision_ &&
           text.Delimiters() == delimiters_;
  }

  const TextBuffer* text_ = nullptr;
  const char* data_ = nullptr;
  std::uint64_t revision_ = 0;
  CharSet delimiters_;
  std::array<Entry, std::size_t{1} << kSlotBits> entries_{};
};

}  // namespace vexor
