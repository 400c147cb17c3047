#include "run/target_labels.h"

#include <cstring>

namespace vexor {

namespace {

/// Spans longer than this are left to the plain search; a label is built in a string of 503
/// characters, so none is longer.
constexpr std::size_t kLongestSpan = 505;

/// Whether the pass over the spans knows the answer for `label`: "[" + name + "]" where the
/// name holds no "]", so that every occurrence of the label is the span from its "[" to the
/// first "]" after it.
bool IsSpanLabel(std::string_view label) {
  return label.size() >= 2 && label.size() <= kLongestSpan && label.front() == '[' &&
         label.back() == ']' && label.substr(1, label.size() - 2).find(']') == label.npos;
}

}  // namespace

std::uint32_t TargetLabels::Find(TextBuffer& script, std::string_view label) {
  if (&script != script_ || script.View().data() != storage_ || script.Revision() != revision_) {
    Forget();
    script_ = &script;
    storage_ = script.View().data();
    revision_ = script.Revision();
    IndexSpans(script);
  }
  std::uint32_t at;
  if (IsSpanLabel(label)) {
    auto span = spans_.find(label);
    at = span != spans_.end() ? span->second : kNotFound;
  } else if (auto known = positions_.find(label); known != positions_.end()) {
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

void TargetLabels::Forget() {
  positions_.clear();
  spans_.clear();
  script_ = nullptr;
  storage_ = nullptr;
  revision_ = 0;
}

void TargetLabels::IndexSpans(const TextBuffer& script) {
  // A search from the start stops at the first NUL, so no label is found after it.
  std::string_view text = script.View();
  if (const void* nul = std::memchr(text.data(), 0, text.size()))
    text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
  std::size_t close = 0;  // the first "]" at or after the current "[", once known
  for (std::size_t open = text.find('['); open != text.npos; open = text.find('[', open + 1)) {
    if (close <= open) {
      close = text.find(']', open + 1);
      if (close == text.npos) break;
    }
    if (close - open + 1 > kLongestSpan) continue;
    // The first occurrence wins: later ones leave the entry as it is.
    spans_.try_emplace(text.substr(open, close - open + 1), static_cast<std::uint32_t>(open));
  }
}

}  // namespace vexor
