// The operations beyond the interpreter's needs: loading, overwriting, case changes, the
// selection, backward searches and skips, words, moving by lines, accessors.
#include <algorithm>
#include <cstring>
#include <string>

#include "support/ascii.h"
#include "support/fatal.h"
#include "support/text_buffer.h"

namespace vexor {

namespace {

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Whether a line ends with the character at `pos`: a LF, or a CR that no LF follows (the CR of
// a CR LF pair is not the end yet). `text[length]` is NUL.
bool EndsLine(const char* text, std::uint32_t pos) {
  return text[pos] == '\n' || (text[pos] == '\r' && text[pos + 1] != '\n');
}

// The position after the nearest blank at or before `pos`, or 0; `text[length]` is NUL.
std::uint32_t WordStartOf(const char* text, std::uint32_t pos) {
  std::int64_t p = pos;
  while (p >= 0 && !kBlanks.contains(text[p]))
    --p;
  return static_cast<std::uint32_t>(p + 1);
}

// The first blank at or after `pos`, or `length`.
std::uint32_t WordEndOf(const char* text, std::uint32_t length, std::uint32_t pos) {
  while (pos < length && !kBlanks.contains(text[pos]))
    ++pos;
  return pos;
}

// The column step of LinesUp / LinesDown: up to `column` single steps from a line's first
// character, stopping on the first CR or LF stepped onto or at the end. A first CR is stepped
// over, so on an empty CR LF line the cursor lands on the LF; an empty line that is a lone LF
// or a lone CR is not left, or the step would carry the cursor into the line after it.
std::uint32_t StepColumn(const char* text, std::uint32_t length, std::uint32_t pos,
                         std::uint32_t column) {
  if (EndsLine(text, pos)) return pos;
  for (std::uint32_t i = 0; i < column && pos < length; ++i) {
    ++pos;
    if (IsLineEnd(text[pos])) break;
  }
  return pos;
}

}  // namespace

void TextBuffer::InsertFile(Host& host, const std::string& path) {
  std::string content = ReadFileOrFail(host, path);
  InsertChars(content.data(), static_cast<std::uint32_t>(content.size()));
}

void TextBuffer::LoadFile(Host& host, const std::string& path) {
  ++revision_;
  std::string content = ReadFileOrFail(host, path);
  auto size = static_cast<std::uint32_t>(content.size());
  std::uint32_t selection = selectionStart_;
  length_ = cursor_ = 0;
  // A larger file gets storage of exactly its size plus 4, not the insertion growth.
  if (size > capacity_) Reserve(size + 4);
  EnsureStorage(size);
  std::memcpy(text_.data(), content.data(), size);
  length_ = size;
  text_[length_] = 0;
  selectionStart_ = std::min(selection, length_);
}

std::optional<std::string> TextBuffer::ReadWord() {
  std::uint32_t start, end;
  ScanWord(start, end);  // unlike ReadWordInto, the cursor stays on a closing double quote too
  if (end == start) return std::nullopt;
  return std::string(text_.data() + start, end - start);
}

void TextBuffer::Overwrite(std::string_view s) {
  if (Owns(s.data())) {
    std::string copy(s);
    Overwrite(copy);
    return;
  }
  ++revision_;
  auto n = static_cast<std::uint32_t>(s.size());
  std::uint64_t end = static_cast<std::uint64_t>(cursor_) + n;
  if (end > length_) {
    if (end > capacity_) {
      std::uint64_t grown = capacity_ + 2 * static_cast<std::uint64_t>(n);
      if (grown > kMaxCapacity) FailToHold(end);
      Reserve(static_cast<std::uint32_t>(grown));
    }
    EnsureStorage(end);
    length_ = static_cast<std::uint32_t>(end);
    text_[length_] = 0;
  }
  if (n > 0) std::memcpy(text_.data() + cursor_, s.data(), n);
  cursor_ = static_cast<std::uint32_t>(end);
}

void TextBuffer::OverwriteAt(std::uint32_t index, std::string_view s) {
  MoveTo(index);
  Overwrite(s);
}

void TextBuffer::OverwriteChar(char c, std::uint32_t n) {
  DeleteChars(n);
  if (n == 0) return;
  OpenGap(n);
  std::memset(text_.data() + cursor_, c, n);
  cursor_ += n;
}

void TextBuffer::TrimStart() {
  std::uint32_t first = 0;
  while (first < length_ && kBlanks.contains(text_[first]))
    ++first;
  cursor_ = 0;
  if (first < length_) CloseGap(first);  // blanks only: left as they are
}

void TextBuffer::DropTail(std::uint32_t n) {
  ++revision_;
  length_ -= std::min(n, length_);
  text_[length_] = 0;
  cursor_ = std::min(cursor_, length_);
  selectionStart_ = std::min(selectionStart_, length_);
}

void TextBuffer::UpperCase(std::uint32_t n) {
  ++revision_;
  char* p = text_.data() + cursor_;
  for (char* end = p + std::min(n, length_ - cursor_); p < end; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

void TextBuffer::LowerCase(std::uint32_t n) {
  ++revision_;
  char* p = text_.data() + cursor_;
  for (char* end = p + std::min(n, length_ - cursor_); p < end; ++p) {
    *p = LowerAscii(*p);
  }
}

void TextBuffer::Select(std::uint32_t start, std::uint32_t end) {
  start = std::min(start, length_);
  end = std::max(std::min(end, length_), start);
  selectionStart_ = start;
  cursor_ = end;
  flags_ |= kSelectionFlag;
}

std::uint32_t TextBuffer::SelectionStart() const {
  return (flags_ & kSelectionFlag) != 0 ? selectionStart_ : kNotFound;
}

void TextBuffer::CopySelectionTo(CountedString& dest) const {
  if ((flags_ & kSelectionFlag) != 0) CopyRangeTo(selectionStart_, cursor_, dest);
}

void TextBuffer::DeleteSelection() {
  if ((flags_ & kSelectionFlag) == 0) return;
  DeleteRange(selectionStart_, cursor_);
  flags_ &= ~kSelectionFlag;
}

void TextBuffer::ReplaceSelection(std::string_view s) {
  if ((flags_ & kSelectionFlag) == 0) return;
  std::string copy(s);  // `s` may view the text that the deletion moves
  DeleteSelection();
  InsertString(copy);
}

void TextBuffer::ReplaceSelectionWithBuffer(const TextBuffer& other) {
  if ((flags_ & kSelectionFlag) == 0) return;
  DeleteSelection();
  InsertBuffer(other);
}

std::uint32_t TextBuffer::FindBack(std::string_view s) {
  if (!s.empty() && s.size() <= cursor_) {
    for (std::int64_t p = cursor_ - s.size(); p >= 0; --p) {
      if (std::memcmp(text_.data() + p, s.data(), s.size()) == 0) {
        return cursor_ = static_cast<std::uint32_t>(p);
      }
    }
  }
  cursor_ = 0;
  return kNotFound;
}

std::uint32_t TextBuffer::FindBackNoCase(std::string_view s) {
  if (!s.empty() && s.size() <= length_) {
    // Kept as it always was: near the end, an occurrence may reach past the cursor.
    std::int64_t n = static_cast<std::int64_t>(s.size());
    std::int64_t p = length_ - cursor_ < n ? length_ - n : cursor_ - n;
    for (; p >= 0; --p) {
      std::int64_t i = 0;
      while (i < n && text_[p + i] != 0 && SameLetterNoCase(text_[p + i], s[i]))
        ++i;
      if (i == n) return cursor_ = static_cast<std::uint32_t>(p);
    }
  }
  cursor_ = 0;
  return kNotFound;
}

int TextBuffer::CompareNoCase(const TextBuffer& other) const {
  // Both texts are NUL-terminated; each ends at its first NUL.
  const auto* a = reinterpret_cast<const unsigned char*>(text_.data());
  const auto* b = reinterpret_cast<const unsigned char*>(other.text_.data());
  for (;; ++a, ++b) {
    if (*a == 0 || *b == 0) return *a == *b ? 0 : (*a == 0 ? -1 : 1);
    if (!SameLetterNoCase(*a, *b)) return *a < *b ? -1 : 1;
  }
}

std::uint32_t TextBuffer::SkipCharsBack(const CharSet& set) {
  std::int64_t p = cursor_;
  while (p >= 0 && set.contains(static_cast<unsigned char>(text_[p])))
    --p;
  if (p < 0) {
    cursor_ = 0;
    return kNotFound;
  }
  return cursor_ = static_cast<std::uint32_t>(p);
}

std::uint32_t TextBuffer::SkipToCharsBack(const CharSet& set) {
  std::int64_t p = cursor_;
  while (p >= 0 && !set.contains(static_cast<unsigned char>(text_[p])))
    --p;
  if (p < 0) {
    cursor_ = 0;
    return kNotFound;
  }
  return cursor_ = static_cast<std::uint32_t>(p);
}

std::uint32_t TextBuffer::WordStart() {
  return cursor_ = WordStartOf(text_.data(), cursor_);
}

std::uint32_t TextBuffer::WordEnd() {
  return cursor_ = WordEndOf(text_.data(), length_, cursor_);
}

std::uint32_t TextBuffer::CopyWordTo(CountedString* dest) const {
  if (dest == nullptr) Fatal("Attempt to dereference a NULL pointer", "CopyWordTo");
  if (kBlanks.contains(text_[cursor_])) return kNotFound;
  std::uint32_t start = WordStartOf(text_.data(), cursor_);
  CopyRangeTo(start, WordEndOf(text_.data(), length_, cursor_), *dest);
  return start;
}

std::uint32_t TextBuffer::CopyWordRestTo(CountedString* dest) const {
  if (dest == nullptr) Fatal("Attempt to dereference a NULL pointer", "CopyWordRestTo");
  if (kBlanks.contains(text_[cursor_])) return kNotFound;
  CopyRangeTo(cursor_, WordEndOf(text_.data(), length_, cursor_), *dest);
  return cursor_;
}

std::uint32_t TextBuffer::LinesUp(std::uint32_t n) {
  if (n == 0) return cursor_;
  std::uint32_t start = LineStartOf(cursor_);
  std::uint32_t column = cursor_ > start ? cursor_ - start : 0;
  std::int64_t p = cursor_;
  if (EndsLine(text_.data(), cursor_)) --p;
  std::uint32_t found = 0;
  while (p >= 0 && !(EndsLine(text_.data(), static_cast<std::uint32_t>(p)) && ++found == n))
    --p;
  // The target line is the one that this line end ends; starting from the end itself (not the
  // character before it) keeps an empty line from being taken for the line above it.
  cursor_ = p < 0 ? 0 : LineStartOf(static_cast<std::uint32_t>(p));
  return cursor_ = StepColumn(text_.data(), length_, cursor_, column);
}

std::uint32_t TextBuffer::LinesDown(std::uint32_t n) {
  if (n == 0) return cursor_;
  std::uint32_t start = LineStartOf(cursor_);
  std::uint32_t column = cursor_ > start ? cursor_ - start : 0;
  std::uint32_t p = cursor_, found = 0;
  while (p < length_ && found < n) {
    if (EndsLine(text_.data(), p)) ++found;
    ++p;
  }
  if (found < n) return cursor_ = length_;
  return cursor_ = StepColumn(text_.data(), length_, p, column);
}

std::uint32_t TextBuffer::PrevLine() {
  // One step back lands on the previous line's end, which belongs to that line.
  LineStart();
  MoveBack(1);
  return LineStart();
}

std::uint32_t TextBuffer::LineCount() const {
  auto count = static_cast<std::uint32_t>(std::count(text_.data(), text_.data() + length_, '\n'));
  return count == 0 ? 0 : count + 1;
}

std::uint32_t TextBuffer::Capacity() const {
  return capacity_;
}

const char* TextBuffer::EndPtr() const {
  return text_.data() + length_;
}

void TextBuffer::SetRealDecimals(std::uint8_t n) {
  realDecimals_ = n;
}

}  // namespace vexor
