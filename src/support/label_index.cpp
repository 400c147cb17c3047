#include "support/label_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "support/name_hash.h"

namespace vexor {

namespace {

/// Spans longer than this are left to the plain search; a label is built in a string of 503
/// characters, so none is longer.
constexpr std::size_t kLongestSpan = 505;

/// Whether the index of spans knows the answer for `label`: "[" + name + "]" where the name
/// holds no "]", so that every occurrence of the label is the span from its "[" to the first "]"
/// after it.
bool IsSpanLabel(std::string_view label) {
  return label.size() >= 2 && label.size() <= kLongestSpan && label.front() == '[' &&
         label.back() == ']' && label.substr(1, label.size() - 2).find(']') == label.npos;
}

std::uint16_t TagOf(std::uint64_t hash) {
  return static_cast<std::uint16_t>(hash >> 48);
}

}  // namespace

std::uint32_t LabelIndex::Find(TextBuffer& script, std::string_view label) {
  if (&script != script_ || script.Revision() != revision_ ||
      script.View().data() != text_.data()) {
    Restart(script);
  }
  std::uint32_t at;
  if (IsSpanLabel(label)) {
    at = FindSpan(label);
  } else if (auto known = positions_.find(std::string(label)); known != positions_.end()) {
    at = known->second;
  } else {
    script.MoveToStart();
    at = script.Find(label);
    positions_.emplace(label, at);
  }
  // Where the search from the start would leave the cursor.
  if (at == kNotFound) {
    script.MoveToEnd();
  } else {
    script.MoveTo(at);
  }
  return at;
}

void LabelIndex::Forget() {
  positions_.clear();
  slots_ = {};
  script_ = nullptr;
  revision_ = 0;
  text_ = {};
  nextOpen_ = close_ = 0;
  searched_ = 0;
  aheadAt_ = aheadCount_ = 0;
}

void LabelIndex::Restart(TextBuffer& script) {
  Forget();
  script_ = &script;
  revision_ = script.Revision();
  // A search from the start stops at the first NUL, so no label is found after it.
  text_ = script.View();
  if (const void* nul = std::memchr(text_.data(), 0, text_.size()))
    text_ = text_.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text_.data()));
  // Every span starts at a "[", so their count bounds the entries; the table is sized once.
  std::size_t opens = 0;
  for (const char *p = text_.data(), *end = p + text_.size();
       (p = static_cast<const char*>(std::memchr(p, '[', static_cast<std::size_t>(end - p))));
       ++p) {
    ++opens;
  }
  slots_ = TableArray<Slot>(std::bit_ceil(std::max<std::size_t>(opens * 2, 16)));
  nextOpen_ = text_.find('[');
}

LabelIndex::Slot& LabelIndex::SlotFor(std::string_view span, std::uint64_t hash) {
  const std::size_t mask = slots_.size() - 1;
  const std::uint16_t tag = TagOf(hash);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.length == 0) return slot;
    if (slot.tag == tag && slot.length == span.size() &&
        std::memcmp(text_.data() + slot.at, span.data(), span.size()) == 0) {
      return slot;
    }
  }
}

bool LabelIndex::ReadAhead() {
  const std::size_t mask = slots_.size() - 1;
  aheadAt_ = aheadCount_ = 0;
  while (aheadCount_ < ahead_.size() && nextOpen_ != text_.npos) {
    const std::size_t open = nextOpen_;
    nextOpen_ = text_.find('[', open + 1);
    if (close_ <= open) {
      close_ = text_.find(']', open + 1);
      if (close_ == text_.npos) {
        nextOpen_ = text_.npos;
        break;
      }
    }
    const std::size_t length = close_ - open + 1;
    if (length > kLongestSpan) continue;
    const std::uint64_t hash = NameHash(text_.substr(open, length));
    __builtin_prefetch(&slots_[hash & mask], 1);
    ahead_[aheadCount_++] = {static_cast<std::uint32_t>(open), static_cast<std::uint16_t>(length),
                             hash};
  }
  return aheadCount_ != 0;
}

std::uint32_t LabelIndex::FindSpan(std::string_view label) {
  // A label among the spans read ahead is answered by entering them up to it, since its slot
  // was fetched when it was read; probing for it first would wait on a cold slot. An earlier
  // occurrence, already entered, is met there as the slot the span finds. A spent batch is
  // read anew first: the next label called is most often among the next spans.
  if (aheadAt_ == aheadCount_) ReadAhead();
  const auto aheadEnd = ahead_.begin() + static_cast<std::ptrdiff_t>(aheadCount_);
  const bool isAhead = std::any_of(
      ahead_.begin() + static_cast<std::ptrdiff_t>(aheadAt_), aheadEnd,
      [&](const Ahead& ahead) { return text_.substr(ahead.at, ahead.length) == label; });
  if (!isAhead) {
    const std::uint64_t hash = NameHash(label);
    Slot& slot = SlotFor(label, hash);
    if (slot.length != 0) return slot.at;
    // Every span before nextOpen_ is entered or ahead, so the label can only stand after it.
    if (nextOpen_ == text_.npos) return kNotFound;
    // Where it does is asked with a plain search, which reads the text far faster than spans
    // are entered: a label that is absent (the script's optional sections) or far ahead (the
    // target of a run) does not index the text up to there. The occurrence found is the first
    // of the label, so it may be entered at once. Such searches together read at most twice
    // the text's length; then the spans are entered instead.
    const std::size_t rest = text_.size() - nextOpen_;
    if (searched_ + rest <= 2 * text_.size()) {
      const std::size_t at = text_.find(label, nextOpen_);
      if (at == text_.npos) {
        searched_ += rest;
        return kNotFound;
      }
      searched_ += at + label.size() - nextOpen_;
      slot = {static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(label.size()),
              TagOf(hash)};
      return slot.at;
    }
  }
  // Index further spans, front to back, until it is met or the text ends. The first occurrence
  // of a span is the one kept.
  while (aheadAt_ < aheadCount_ || ReadAhead()) {
    const Ahead& ahead = ahead_[aheadAt_++];
    const std::string_view span = text_.substr(ahead.at, ahead.length);
    Slot& slot = SlotFor(span, ahead.hash);
    if (slot.length == 0) slot = {ahead.at, ahead.length, TagOf(ahead.hash)};
    if (span == label) return slot.at;
  }
  return kNotFound;
}

}  // namespace vexor
