#include "support/scan_memo.h"

namespace vexor {

std::uint32_t ScanMemo::SlotOf(std::uint32_t at) {
  // The high bits of a multiplicative hash: the lines of a body, a few dozen bytes apart, take
  // different slots.
  return (at * 0x9E3779B1u) >> (32 - kSlotBits);
}

bool ScanMemo::Holds(const TextBuffer& text) const {
  return &text == text_ && text.View().data() == data_ && text.Revision() == revision_ &&
         text.Delimiters() == delimiters_;
}

const ScanMemo::Entry* ScanMemo::Find(const TextBuffer& text, std::uint32_t at) const {
  if (!Holds(text)) return nullptr;
  const Entry& entry = entries_[SlotOf(at)];
  return entry.at == at ? &entry : nullptr;
}

void ScanMemo::Remember(const TextBuffer& text, std::uint32_t at, std::uint32_t end,
                        std::uint32_t answer) {
  if (!Holds(text)) {
    text_ = &text;
    data_ = text.View().data();
    revision_ = text.Revision();
    delimiters_ = text.Delimiters();
    entries_.fill(Entry{});
  }
  entries_[SlotOf(at)] = Entry{at, end, answer};
}

}  // namespace vexor
