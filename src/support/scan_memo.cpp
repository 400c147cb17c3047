/*
 * Stores a scan result in its position's slot, first emptying the memo and recording the text's
 * identity when the text differs.
 */
#include "support/scan_memo.h"

namespace vexor {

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
