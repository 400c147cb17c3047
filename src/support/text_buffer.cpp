#include "support/text_buffer.h"

#include <cstring>
#include <functional>

#include "support/ascii.h"
#include "support/fatal.h"
#include "support/host.h"
#include "support/output.h"

namespace vexor {

namespace {

constexpr std::uint32_t kInitialCapacity = 4094;

/// The table of `set` when it is one of the sets the interpreter scans by, else nullptr.
const CharTable* TableOf(const CharSet& set) {
  // Most callers pass the constants themselves: their addresses answer first.
  if (&set == &kBlanks) return &kBlankTable;
  if (&set == &kScriptDelimiters) return &kScriptDelimiterTable;
  if (set == kScriptDelimiters) return &kScriptDelimiterTable;
  if (set == kDefaultDelimiters) return &kDefaultDelimiterTable;
  if (set == kBlanks) return &kBlankTable;
  return nullptr;
}

/// From `p` over the bytes whose membership by `in` is `kMembers`: the first other byte, or
/// `end`, which must point at a NUL. The NUL stops the scan by itself unless it counts as a byte
/// to pass over, so most scans need no test of the end.
template <bool kMembers, class Test>
const unsigned char* SkipWhile(const unsigned char* p, const unsigned char* end, Test in) {
  if (in(0) == kMembers) {
    while (p < end && in(*p) == kMembers)
      ++p;
  } else {
    while (in(*p) == kMembers)
      ++p;
  }
  return p;
}

/// Calls `use` with a test of membership in `set`, whose table (TableOf) is `table`: one table
/// load when the set has one.
template <class Use>
auto WithMemberTest(const CharSet& set, const CharTable* table, Use use) {
  if (table != nullptr) return use([table](unsigned char c) { return (*table)[c]; });
  return use([&set](unsigned char c) { return set.contains(c); });
}

template <class Use>
auto WithMemberTest(const CharSet& set, Use use) {
  return WithMemberTest(set, TableOf(set), use);
}

/// SkipWhile over `text` from `pos` to `length` (where a NUL stands) by `set`: a position.
template <bool kMembers>
std::uint32_t SkipFrom(const char* text, std::uint32_t pos, std::uint32_t length,
                       const CharSet& set) {
  const auto* base = reinterpret_cast<const unsigned char*>(text);
  return WithMemberTest(set, [&](auto in) {
    return static_cast<std::uint32_t>(SkipWhile<kMembers>(base + pos, base + length, in) - base);
  });
}

}  // namespace

bool TextBuffer::SameLetterNoCase(unsigned char a, unsigned char b) {
  if (a == b) return true;
  char la = LowerAscii(static_cast<char>(a));
  return la == LowerAscii(static_cast<char>(b)) && la >= 'a' && la <= 'z';
}

void TextBuffer::FailToHold(std::uint64_t size) {
  Fatal("Memory allocation failure",
        "a text of " + std::to_string(size) + " bytes, past the 4 GiB one text holds");
}

std::string TextBuffer::ReadFileOrFail(Host& host, const std::string& path) {
  std::string content = host.ReadFile(path);
  if (content.size() > kMaxCapacity - 4) Fatal("File read error", path + ": too large");
  return content;
}

TextBuffer::TextBuffer() {
  Create();
}

void TextBuffer::Create() {
  length_ = selectionStart_ = cursor_ = flags_ = 0;
  Reserve(kInitialCapacity);
  delimiters_ = kDefaultDelimiters;
  delimiterTable_ = &kDefaultDelimiterTable;
  realDecimals_ = 0;
}

void TextBuffer::CreateFromFile(Host& host, const std::string& path) {
  std::string content = ReadFileOrFail(host, path);
  if (content.size() > kMaxCapacity) FailToHold(content.size());
  Create();
  // The text read becomes the storage, so that a large script is never held twice.
  const auto size = static_cast<std::uint32_t>(content.size());
  ++revision_;
  capacity_ = length_ = size;
  storageSize_ = size + 4;
  content.resize(StorageBlock(storageSize_), '\0');
  text_ = std::move(content);
}

void TextBuffer::Destroy() {
  length_ = selectionStart_ = cursor_ = flags_ = 0;
  Reserve(0);
}

void TextBuffer::Clear() {
  flags_ &= ~kSelectionFlag;
  if (capacity_ == kInitialCapacity && !text_.empty()) {
    // Storage of that size already: zero what the text used instead of allocating a block
    // (a buffer cleared for every message or command line would otherwise allocate each time).
    ++revision_;
    if (length_ < 16) {
      // A fixed size is one store, not a call; a storage block is never under 16 bytes.
      std::memset(text_.data(), 0, 16);
    } else {
      std::memset(text_.data(), 0, static_cast<std::size_t>(length_) + 1);
    }
    length_ = selectionStart_ = cursor_ = 0;
    return;
  }
  length_ = selectionStart_ = cursor_ = 0;
  Reserve(kInitialCapacity);
}

void TextBuffer::CopyRangeTo(std::uint32_t start, std::uint32_t end, CountedString& dest) const {
  if (end > length_) end = length_;
  if (start > length_ || end < start) {
    dest.clear();
    return;
  }
  dest.assign(std::string_view(text_.data() + start, end - start));
}

std::optional<std::string> TextBuffer::NewStringFromRange(std::uint32_t start,
                                                          std::uint32_t end) const {
  if (start > length_) return std::nullopt;
  if (end > length_) end = length_;
  if (end < start) return std::string();
  return std::string(text_.data() + start, end - start);
}

void TextBuffer::AppendRangeTo(std::uint32_t start, std::uint32_t end, TextBuffer& dest) const {
  if (start > length_) return;
  if (end > length_) end = length_;
  if (end <= start) return;
  // One block copy, but the capacity ends where character-by-character insertion leaves it.
  std::uint32_t count = end - start;
  if (dest.cursor_ == dest.length_ &&
      dest.length_ + static_cast<std::uint64_t>(count) + 4 <= dest.storageSize_) {
    // Added at the end of a text whose storage has room: no growth and no gap to open (the
    // storage never exceeds the capacity + 4). The source may be `dest`: it ends before.
    ++dest.revision_;
    char* to = dest.text_.data() + dest.length_;
    std::memcpy(to, text_.data() + start, count);
    to[count] = 0;
    dest.length_ = dest.cursor_ = dest.length_ + count;
    return;
  }
  dest.InsertAsByChars(text_.data() + start, count);
}

void TextBuffer::InsertAsByChars(const char* p, std::uint32_t count) {
  GrowAsByChars(count);
  InsertChars(p, count);
}

void TextBuffer::ReplaceWithRangeOf(const TextBuffer& source, std::uint32_t start,
                                    std::uint32_t end) {
  const std::uint32_t from = std::min(start, source.length_);
  const std::uint32_t count = end > from ? std::min(end, source.length_) - from : 0;
  if (&source == this || capacity_ != kInitialCapacity || text_.empty() ||
      static_cast<std::uint64_t>(count) + 4 > storageSize_) {
    Clear();
    source.AppendRangeTo(start, end, *this);
    return;
  }
  // Clear and the append in one pass: the text copied, the rest of the old text zeroed.
  flags_ &= ~kSelectionFlag;
  ++revision_;
  char* data = text_.data();
  std::memcpy(data, source.text_.data() + from, count);
  if (length_ > count) {
    std::memset(data + count, 0, static_cast<std::size_t>(length_ - count) + 1);
  } else {
    data[count] = 0;
  }
  length_ = cursor_ = count;
  selectionStart_ = 0;
}

char TextBuffer::ScanWord(std::uint32_t& start, std::uint32_t& end) {
  return WithMemberTest(delimiters_, delimiterTable_,
                        [&](auto in) { return ScanWordBy(in, start, end); });
}

template <class Delimiter>
char TextBuffer::ScanWordBy(Delimiter delimiter, std::uint32_t& start, std::uint32_t& end) {
  // Bytes 128-255 are word characters: a set never holds them and they are never quotes, so a
  // UTF-8 name stays whole.
  const auto* text = reinterpret_cast<const unsigned char*>(text_.data());
  const unsigned char* textEnd = text + length_;
  cursor_ = static_cast<std::uint32_t>(SkipWhile<true>(text + cursor_, textEnd, delimiter) - text);
  start = end = cursor_;
  if (cursor_ >= length_) return 0;
  const char quote = static_cast<char>(text[cursor_]);
  if (quote == '"' || quote == '\'') {
    start = ++cursor_;
    const void* close = std::memchr(text + cursor_, quote, length_ - cursor_);
    cursor_ = close != nullptr
                  ? static_cast<std::uint32_t>(static_cast<const unsigned char*>(close) - text)
                  : length_;
    end = cursor_;
    return quote;
  }
  end = cursor_ =
      static_cast<std::uint32_t>(SkipWhile<false>(text + cursor_, textEnd, delimiter) - text);
  return 0;
}

CountedString* TextBuffer::ReadWordInto(CountedString* dest) {
  if (dest == nullptr) Fatal("Attempt to dereference a NULL pointer", "ReadWordInto");
  const std::string_view word = ReadWordView();
  if (word.empty()) {
    dest->clear();
    return nullptr;
  }
  dest->assign(word);
  return dest;
}

std::string_view TextBuffer::ReadWordView() {
  std::uint32_t start, end;
  if (ScanWord(start, end) == '"' && cursor_ < length_) ++cursor_;
  return {text_.data() + start, end - start};
}

void TextBuffer::InsertString(std::string_view s) {
  InsertChars(s.data(), static_cast<std::uint32_t>(s.size()));
}

void TextBuffer::InsertChars(const char* p, std::uint32_t count) {
  if (count == 0) return;
  if (Owns(p)) {
    // The gap moves (and may reallocate) the source: insert from a copy.
    std::string copy(p, count);
    InsertChars(copy.data(), count);
    return;
  }
  OpenGap(count);
  std::memcpy(text_.data() + cursor_, p, count);
  cursor_ += count;
}

void TextBuffer::InsertChar(char c) {
  InsertChars(&c, 1);
}

void TextBuffer::InsertBuffer(const TextBuffer& other) {
  InsertChars(other.text_.data(), other.length_);
}

void TextBuffer::DeleteChars(std::uint32_t n) {
  CloseGap(n);
}

void TextBuffer::DeleteLine() {
  LineStart();
  std::uint32_t start = cursor_;
  LineEnd();
  DeleteRange(start, cursor_);
  cursor_ = start;
  if (length_ > 1) {
    if (text_[cursor_] == '\r' && text_[cursor_ + 1] == '\n') {
      CloseGap(2);
    } else if (text_[cursor_] == '\n' || text_[cursor_] == '\r') {
      CloseGap(1);
    }
  }
}

void TextBuffer::DeleteRange(std::uint32_t start, std::uint32_t end) {
  if (start >= length_ || start >= end) return;
  if (end > length_) end = length_;
  cursor_ = start;
  CloseGap(end - start);
}

void TextBuffer::Trim() {
  ++revision_;
  // A text with no blank at either end, such as a line trimmed already, skips the scans.
  const char* data = text_.data();
  if (length_ > 0 && (kBlankTable[static_cast<unsigned char>(data[0])] ||
                      kBlankTable[static_cast<unsigned char>(data[length_ - 1])])) {
    // The NUL after the text is no blank: it ends the first scan.
    std::uint32_t first = SkipFrom<true>(data, 0, length_, kBlanks);
    if (first > 0) {
      cursor_ = 0;
      CloseGap(first);
    }
    data = text_.data();
    std::uint32_t end = length_;
    while (end > 0 && kBlankTable[static_cast<unsigned char>(data[end - 1])])
      --end;
    length_ = end;
  }
  text_[length_] = 0;
  cursor_ = length_;
  if (selectionStart_ > length_) selectionStart_ = length_;
}

std::uint32_t TextBuffer::Find(std::string_view s) {
  if (!s.empty()) {
    // The scan stops at the first NUL, as a terminated string would; looking for it only up to
    // the match keeps a search as cheap as the distance it covers.
    const char* from = text_.data() + cursor_;
    const std::string_view rest(from, length_ - cursor_);
    // One character, the usual search, is one memchr, not the library's search for a string.
    const std::size_t at = s.size() == 1 ? rest.find(s[0]) : rest.find(s);
    if (at != std::string_view::npos && std::memchr(from, 0, at + s.size()) == nullptr) {
      cursor_ += static_cast<std::uint32_t>(at);
      return cursor_;
    }
  }
  cursor_ = length_;
  return kNotFound;
}

std::uint32_t TextBuffer::FindNoCase(std::string_view s) {
  if (!s.empty()) {
    for (std::uint32_t p = cursor_; p + s.size() <= length_ && text_[p] != 0; ++p) {
      std::size_t i = 0;
      while (i < s.size() && SameLetterNoCase(text_[p + i], s[i]))
        ++i;
      if (i == s.size()) {
        cursor_ = p;
        return p;
      }
    }
  }
  cursor_ = length_;
  return kNotFound;
}

std::uint32_t TextBuffer::MatchAt(std::string_view s) const {
  if (s.size() > length_ - cursor_) return kNotFound;
  if (s.empty()) return cursor_ == length_ ? cursor_ : kNotFound;
  return std::memcmp(text_.data() + cursor_, s.data(), s.size()) == 0 ? cursor_ : kNotFound;
}

std::uint32_t TextBuffer::MatchAtNoCase(std::string_view s) const {
  if (s.empty() || s.size() > length_ - cursor_) return kNotFound;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!SameLetterNoCase(text_[cursor_ + i], s[i])) return kNotFound;
  }
  return cursor_;
}

bool TextBuffer::Equals(const TextBuffer& other) const {
  return &other == this || View() == other.View();
}

std::uint32_t TextBuffer::SkipChars(const CharSet& set) {
  cursor_ = SkipFrom<true>(text_.data(), cursor_, length_, set);
  return cursor_ < length_ ? cursor_ : kNotFound;
}

std::uint32_t TextBuffer::SkipToChars(const CharSet& set) {
  cursor_ = SkipFrom<false>(text_.data(), cursor_, length_, set);
  return cursor_ < length_ ? cursor_ : kNotFound;
}

std::uint32_t TextBuffer::LineStart() {
  return cursor_ = LineStartOf(cursor_);
}

std::uint32_t TextBuffer::LineEnd() {
  return cursor_ = LineEndOf(cursor_);
}

std::uint32_t TextBuffer::LineStartOf(std::uint32_t pos) const {
  // A position on its line's own end belongs to that line: step back over it first.
  std::int64_t p = pos;
  if (text_[p] == '\n') --p;
  if (p >= 0 && text_[p] == '\r') --p;
  while (p >= 0 && text_[p] != '\n' && text_[p] != '\r')
    --p;
  // Scanning backwards meets the LF of a CR LF pair first, so a CR found here stands alone and
  // ends its line by itself: either way the line starts right after what was found.
  return static_cast<std::uint32_t>(p + 1);
}

std::uint32_t TextBuffer::LineEndOf(std::uint32_t pos) const {
  if (pos >= length_) return pos;
  const auto* text = reinterpret_cast<const unsigned char*>(text_.data());
  const unsigned char* p = text + pos;
  const unsigned char* end = text + length_;
  // A NUL stops the scan too: the one after the text ends it, one inside the text does not.
  for (;;) {
    while (!kLineEndOrNulTable[*p])
      ++p;
    if (*p != 0 || p >= end) break;
    ++p;
  }
  return static_cast<std::uint32_t>(p - text);
}

std::uint32_t TextBuffer::MoveBack(std::uint32_t n) {
  return cursor_ = n < cursor_ ? cursor_ - n : 0;
}

std::uint32_t TextBuffer::CopyLineTo(CountedString* dest) const {
  if (dest == nullptr) Fatal("Attempt to dereference a NULL pointer", "CopyLineTo");
  std::uint32_t start = LineStartOf(cursor_);
  CopyRangeTo(start, LineEndOf(start), *dest);
  return start;
}

std::uint32_t TextBuffer::CopyLineRestTo(CountedString* dest) const {
  if (dest == nullptr) Fatal("Attempt to dereference a NULL pointer", "CopyLineRestTo");
  CopyRangeTo(cursor_, LineEndOf(cursor_), *dest);
  return cursor_;
}

std::string TextBuffer::NewLineRest() const {
  return std::string(text_.data() + cursor_, LineEndOf(cursor_) - cursor_);
}

std::uint32_t TextBuffer::NextLine() {
  // Usually called with the cursor already on the line end.
  const char here = text_[cursor_];
  if (here != '\r' && here != '\n') cursor_ = LineEndOf(cursor_);
  if (cursor_ >= length_) return cursor_;
  // CR LF is one line end, and so is a lone CR or a lone LF.
  return Advance(text_[cursor_] == '\r' && text_[cursor_ + 1] == '\n' ? 2 : 1);
}

void TextBuffer::Print(OutputSink& out) const {
  if (std::memchr(text_.data(), 0, length_) == nullptr) {
    out.write(View());
    return;
  }
  std::string copy;
  AppendPrintable(copy, View());
  out.write(copy);
}

void TextBuffer::SaveToFile(Host& host, const std::string& path) const {
  host.WriteFile(path, View());
}

std::string TextBuffer::NewString() const {
  return std::string(text_.data());
}

void TextBuffer::SetDelimiters(const CharSet& set) {
  delimiters_ = set;
  delimiterTable_ = TableOf(set);
}

const char* TextBuffer::CursorPtr() const {
  return text_.data() + cursor_;
}

char* TextBuffer::TextPtr() {
  ++revision_;
  return text_.data();
}

std::uint32_t TextBuffer::LineNumber() const {
  std::uint32_t count = 0;
  const char* p = text_.data();
  const char* end = p + cursor_;
  while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
    ++count;
    ++p;
  }
  return count == 0 ? 0 : count + 1;
}

bool TextBuffer::Owns(const char* p) const {
  std::less_equal<const char*> le;
  return !text_.empty() && le(text_.data(), p) && !le(text_.data() + storageSize_, p);
}

void TextBuffer::Reserve(std::uint32_t capacity) {
  ++revision_;
  if (capacity > kMaxCapacity) FailToHold(capacity);
  std::uint32_t keep = length_ < capacity ? length_ : capacity;
  capacity_ = capacity;
  length_ = keep;
  Reallocate(keep);
  if (cursor_ > length_) cursor_ = length_;
  if (selectionStart_ > length_) selectionStart_ = length_;
}

void TextBuffer::Reallocate(std::uint32_t room, std::uint32_t least) {
  // The capacity is what the text may grow to before the buffer grows as the design says; the
  // storage behind it is allocated only as the text needs it, doubling up to the capacity, so
  // that thousands of short macro values do not each hold a 4 KB block. The text moves over
  // and the 4 bytes after it are zeroed: the byte after the text is NUL, and no operation
  // reads past that.
  std::uint32_t size = room < least ? least : room;
  if (size > capacity_) size = capacity_;
  std::string block(StorageBlock(size + 4), '\0');
  std::uint32_t keep = length_ < size ? length_ : size;  // all of it: callers make room
  if (keep > 0) std::memcpy(block.data(), text_.data(), keep);

  text_ = std::move(block);
  storageSize_ = size + 4;
}

std::size_t TextBuffer::StorageBlock(std::uint64_t bytes) {
  // Past the string's own in-object room, so that moving the buffer never moves its text.
  return bytes < 16 ? 16 : static_cast<std::size_t>(bytes);
}

void TextBuffer::FitStorage() {
  if (static_cast<std::uint64_t>(length_) + 4 >= storageSize_) return;
  ++revision_;
  Reallocate(length_, 0);
}

void TextBuffer::EnsureStorage(std::uint64_t length) {
  if (length + 4 <= storageSize_) return;
  ++revision_;
  std::uint64_t twice = 2 * static_cast<std::uint64_t>(storageSize_);
  Reallocate(static_cast<std::uint32_t>(
      length > twice ? length : std::min<std::uint64_t>(twice, capacity_)));
}

void TextBuffer::GrowAsByChars(std::uint32_t n) {
  // Each single insertion that finds the storage full grows it to capacity + 2 * (length + 1);
  // between two growths the characters fill the room left.
  std::uint64_t capacity = capacity_, length = length_, left = n;
  while (length + left > capacity) {
    left -= capacity - length;
    length = capacity;
    capacity += 2 * (length + 1);
    if (capacity > kMaxCapacity) FailToHold(length + left);
  }
  if (capacity != capacity_) Reserve(static_cast<std::uint32_t>(capacity));
}

void TextBuffer::OpenGap(std::uint32_t n) {
  ++revision_;
  if (static_cast<std::uint64_t>(length_) + n > capacity_) {
    std::uint64_t grown = capacity_ + 2 * (static_cast<std::uint64_t>(length_) + n);
    if (grown > kMaxCapacity) FailToHold(static_cast<std::uint64_t>(length_) + n);
    Reserve(static_cast<std::uint32_t>(grown));
  }
  EnsureStorage(static_cast<std::uint64_t>(length_) + n);
  std::memmove(text_.data() + cursor_ + n, text_.data() + cursor_, length_ - cursor_ + 1);
  length_ += n;
}

void TextBuffer::CloseGap(std::uint32_t n) {
  if (n > length_ - cursor_) n = length_ - cursor_;
  if (n == 0) return;
  ++revision_;
  std::memmove(text_.data() + cursor_, text_.data() + cursor_ + n, length_ - cursor_ - n + 1);
  length_ -= n;
  if (selectionStart_ > length_) selectionStart_ = length_;
}

}  // namespace vexor
