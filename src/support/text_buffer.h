#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/char_set.h"
#include "support/counted_string.h"

namespace vexor {

class Host;

class OutputSink;

/// The "nothing found" position: all 32 bits set.
inline constexpr std::uint32_t kNotFound = 0xFFFFFFFFu;

/// A growable byte text with a cursor. Positions are indexes 0..Length(); the byte after the
/// text is always NUL, so reading at the end yields NUL. Scans and searches return kNotFound
/// when nothing is found. Failures are the fatal errors of the program (Fatal()).
/// The operations stand in their fixed slot order. The class is part of the library vexor
/// provides, so it keeps operations the program never calls. The program itself uses these, and
/// a change to one of them can change what vexor does: Advance, AppendRangeTo, AtEnd, Clear,
/// CopyLineRestTo, CopyLineTo, CopyRangeTo, CreateFromFile, DeleteChars, DeleteLine,
/// DeleteRange, Destroy, Equals, Find, FindNoCase, InsertBuffer, InsertChar, InsertHex8,
/// InsertHex32, InsertInt32, InsertString, InsertUns32, Length, LineEnd, LineNumber, LineStart,
/// MatchAt, MatchAtNoCase, MoveBack, MoveTo, MoveToEnd, MoveToStart, NewLineRest,
/// NewStringFromRange, NextLine, PeekChar, Position, ReadWordInto, ReadWordView, ReplaceSelection,
/// ReplaceWithRangeOf, Revision,
/// SaveToFile, Select, SetDelimiters, SkipChars, SkipCharsBack, TextPtr, Trim, View. The others
/// are the library's alone: a change to one of them reaches its users and its unit tests, not
/// a run of vexor.
class TextBuffer final {
 public:
  /// Create: empty, capacity 4094, default delimiters, no selection, real decimals 0.
  TextBuffer();
  TextBuffer(TextBuffer&&) noexcept = default;
  TextBuffer& operator=(TextBuffer&&) noexcept = default;
  ~TextBuffer() = default;

  /// Re-initialises this buffer in place as Create does.
  void Create();
  /// Re-initialises this buffer in place with the whole content of `path`: capacity = the file's
  /// size, cursor 0. "File open failure" / "File read error" when it cannot be opened / read.
  void CreateFromFile(Host& host, const std::string& path);

  void Destroy();  ///< releases the storage; the buffer is then empty, capacity 0
  /// Empty text with zeroed storage of capacity 4094 (the same storage when it has that
  /// capacity), cursor 0, no selection; the delimiters and real decimals stay.
  void Clear();
  /// Shrinks the storage to the text and the 4 bytes after it, the capacity unchanged: for a
  /// text kept for the whole run that seldom grows, such as a macro's value.
  void FitStorage();
  /// `dest` := text[start, min(end, length)); empty when start > length or end < start.
  void CopyRangeTo(std::uint32_t start, std::uint32_t end, CountedString& dest) const;
  /// The range as a new string; nullopt when start > length; empty when end < start.
  std::optional<std::string> NewStringFromRange(std::uint32_t start, std::uint32_t end) const;
  /// Inserts text[start, min(end, length)) into `dest` at its cursor; `dest` grows as it would
  /// inserting one character at a time.
  void AppendRangeTo(std::uint32_t start, std::uint32_t end, TextBuffer& dest) const;
  /// Clear, then source.AppendRangeTo(start, end, *this), in one pass where the storage allows.
  void ReplaceWithRangeOf(const TextBuffer& source, std::uint32_t start, std::uint32_t end);
  /// Reads the next word into `dest`; returns `dest`, or nullptr (dest emptied) when none.
  /// A double-quoted word leaves the cursor after its closing quote, a single-quoted one on it.
  CountedString* ReadWordInto(CountedString* dest);
  /// As ReadWordInto, as a new string; after a quoted word the cursor stays on the closing quote.
  std::optional<std::string> ReadWord();
  /// As ReadWordInto, the word as a view of the text (valid until the text changes); empty
  /// when there is none.
  std::string_view ReadWordView();
  void InsertString(std::string_view s);  ///< at the cursor; cursor after it
  /// Inserts `count` bytes from `p` (which may point into this text); cursor after them.
  void InsertChars(const char* p, std::uint32_t count);
  void InsertChar(char c);             ///< at the cursor; cursor after it
  void InsertBoolean(std::uint8_t b);  ///< "true" when b != 0, else "false"
  /// Upper-case hexadecimal without leading zeros, "_" before the last four of more digits.
  void InsertHex8(std::uint8_t v);
  void InsertHex16(std::uint16_t v);
  void InsertHex32(std::uint32_t v);
  /// All 16 / 32 digits in groups of four separated by "_".
  void InsertHex64(std::uint64_t v);
  void InsertHex128(unsigned __int128 v);
  /// Decimal digits; the signed ones preceded by "-" when negative.
  void InsertUns8(std::uint8_t v);
  void InsertUns16(std::uint16_t v);
  void InsertUns32(std::uint32_t v);
  void InsertUns64(std::uint64_t v);
  void InsertUns128(unsigned __int128 v);
  void InsertInt8(std::int8_t v);
  void InsertInt16(std::int16_t v);
  void InsertInt32(std::int32_t v);
  void InsertInt64(std::int64_t v);
  void InsertInt128(__int128 v);
  /// Fixed notation with the real decimals in a field of 50 (50 "#" when wider), or, with 0
  /// decimals, scientific notation filling the field: 18 significant digits correctly rounded,
  /// zeros after them, "e", the exponent's sign and its digits. Blanks around are trimmed.
  void InsertReal32(float v);
  void InsertReal64(double v);
  void InsertReal80(long double v);
  /// The members in ascending order: above space as themselves, the others as "#$", their code
  /// as by InsertHex8, and a space.
  void InsertCharSet(const CharSet& set);
  void InsertBuffer(const TextBuffer& other);  ///< `other` may be this buffer
  /// Inserts the whole file at the cursor; cursor after it. File errors are fatal.
  void InsertFile(Host& host, const std::string& path);
  /// Replaces the text by the whole file, cursor 0; a file larger than the capacity gets storage
  /// of capacity size + 4. File errors are fatal.
  void LoadFile(Host& host, const std::string& path);
  void DeleteChars(std::uint32_t n);  ///< at the cursor; cursor unchanged
  void DeleteLine();                  ///< current line and its line end
  /// Deletes [start, min(end, length)) when start < length and start < end; cursor at start.
  void DeleteRange(std::uint32_t start, std::uint32_t end);
  /// Writes `s` over the text from the cursor, extending it where `s` reaches past the end
  /// (growing the capacity by 2 * |s| when needed); cursor after it.
  void Overwrite(std::string_view s);
  /// Overwrite from min(index, length).
  void OverwriteAt(std::uint32_t index, std::string_view s);
  /// Replaces up to `n` characters at the cursor by `n` copies of `c`; cursor after them.
  void OverwriteChar(char c, std::uint32_t n);
  void Trim();  ///< blanks off both ends; cursor at the end
  /// Leading blanks off, unless the text is only blanks; cursor at 0.
  void TrimStart();
  /// Removes the last min(n, length) characters; a cursor past the new end moves to it.
  void DropTail(std::uint32_t n);
  /// ASCII letters to upper / lower case in the next min(n, rest) characters; cursor unchanged.
  void UpperCase(std::uint32_t n);
  void LowerCase(std::uint32_t n);
  /// Selects [start, end) limited to the text (end raised to start); the cursor goes to end.
  void Select(std::uint32_t start, std::uint32_t end);
  std::uint32_t SelectionStart() const;  ///< kNotFound when none is set
  /// `dest` := the selection as by CopyRangeTo; nothing without a selection.
  void CopySelectionTo(CountedString& dest) const;
  /// Deletes the selection and drops it; nothing without a selection.
  void DeleteSelection();
  /// DeleteSelection, then inserts `s` / `other`'s text; nothing at all without a selection.
  void ReplaceSelection(std::string_view s);
  void ReplaceSelectionWithBuffer(const TextBuffer& other);
  /// First occurrence at or after the cursor (scan ends at a NUL): cursor there, or at the end.
  std::uint32_t Find(std::string_view s);
  std::uint32_t FindNoCase(std::string_view s);
  /// Nearest occurrence ending at or before the cursor: cursor there, or at 0 with kNotFound.
  std::uint32_t FindBack(std::string_view s);
  /// As FindBack without case, but with fewer than |s| characters after the cursor the search
  /// starts at length - |s|; a NUL in the text never matches.
  std::uint32_t FindBackNoCase(std::string_view s);
  /// The cursor when the text there begins with `s`, else kNotFound; cursor unchanged.
  std::uint32_t MatchAt(std::string_view s) const;
  std::uint32_t MatchAtNoCase(std::string_view s) const;
  bool Equals(const TextBuffer& other) const;
  /// -1, 0 or 1 as this text orders before, with or after `other`, letters without case.
  /// Each text ends at its first NUL; at the first difference the raw codes order.
  int CompareNoCase(const TextBuffer& other) const;
  /// Advances over members of `set`: the first non-member's position, or kNotFound at the end.
  std::uint32_t SkipChars(const CharSet& set);
  /// Backwards from the character at the cursor (the NUL at the end) over members of `set`:
  /// the first non-member's position, or kNotFound with the cursor at 0.
  std::uint32_t SkipCharsBack(const CharSet& set);
  /// Advances to the first member of `set`: its position, or kNotFound at the end.
  std::uint32_t SkipToChars(const CharSet& set);
  /// Backwards from the character at the cursor to a member: its position, or kNotFound at 0.
  std::uint32_t SkipToCharsBack(const CharSet& set);
  std::uint32_t MoveToEnd() { return cursor_ = length_; }
  std::uint32_t MoveToStart() { return cursor_ = 0; }
  std::uint32_t LineStart();
  /// Cursor to the first CR or LF at or after it, or the end.
  std::uint32_t LineEnd();
  /// Cursor after the nearest blank at or before it (0 when none).
  std::uint32_t WordStart();
  /// Cursor to the first blank at or after it, or the end.
  std::uint32_t WordEnd();
  /// min(index, length)
  std::uint32_t MoveTo(std::uint32_t index) { return cursor_ = index < length_ ? index : length_; }
  std::uint32_t MoveBack(std::uint32_t n);
  std::uint32_t Advance(std::uint32_t n) {
    return cursor_ = n < length_ - cursor_ ? cursor_ + n : length_;
  }
  /// Moves `n` lines up / down keeping the column where the line is long enough (stopping on
  /// its line end otherwise); past the first line: that line; past the last: the end.
  std::uint32_t LinesUp(std::uint32_t n);
  std::uint32_t LinesDown(std::uint32_t n);
  /// The word around the cursor into `dest`; returns its start, or kNotFound (dest unchanged)
  /// on a blank; cursor unchanged.
  std::uint32_t CopyWordTo(CountedString* dest) const;
  /// The current line without its line end into `dest`; returns the line's start.
  std::uint32_t CopyLineTo(CountedString* dest) const;
  /// Cursor to line end into `dest`; returns the cursor; cursor unchanged.
  std::uint32_t CopyLineRestTo(CountedString* dest) const;
  std::string NewLineRest() const;
  /// From the cursor to the word's end into `dest`; returns the cursor, or kNotFound on a blank.
  std::uint32_t CopyWordRestTo(CountedString* dest) const;
  /// Cursor to the start of the next line, or the end on the last line.
  std::uint32_t NextLine();
  std::uint32_t PrevLine();           ///< start of the previous line (0 on the first)
  void Print(OutputSink& out) const;  ///< a NUL is written as a space
  /// Creates or replaces the file with exactly the text's bytes.
  void SaveToFile(Host& host, const std::string& path) const;
  std::string NewString() const;         ///< the text up to its first NUL
  void SetRealDecimals(std::uint8_t n);  ///< 0: reals in scientific notation
  void SetDelimiters(const CharSet& set);
  std::uint32_t Capacity() const;
  std::uint32_t Length() const { return length_; }
  std::uint32_t Position() const { return cursor_; }
  const char* CursorPtr() const;
  /// Zero-extended; NUL at the end.
  std::uint32_t PeekChar() const { return static_cast<unsigned char>(text_[cursor_]); }
  char* TextPtr();
  const char* EndPtr() const;
  std::uint32_t LineCount() const;  ///< LF characters plus one; 0 when none
  /// LF characters before the cursor plus one; 0 when there is none.
  std::uint32_t LineNumber() const;
  bool AtEnd() const { return cursor_ == length_; }

  /// The text as a view (for tests and output).
  std::string_view View() const { return {text_.data(), length_}; }
  /// Changes with every edit of the text or its storage; handing out TextPtr() counts as one,
  /// since the caller may write through it. Lets a reader keep what it found in the text.
  std::uint64_t Revision() const { return revision_; }
  const CharSet& Delimiters() const { return delimiters_; }

 private:
  void Reserve(std::uint32_t capacity);
  /// Storage for at least `room` characters (at most the capacity) and the 4 after them.
  void Reallocate(std::uint32_t room, std::uint32_t least = kMinStorage);
  /// The size of the string that holds a storage block of `bytes`.
  static std::size_t StorageBlock(std::uint64_t bytes);
  /// Grows the storage, within the capacity, to hold a text of `length` characters.
  void EnsureStorage(std::uint64_t length);
  void OpenGap(std::uint32_t n);
  void CloseGap(std::uint32_t n);
  void InsertCharSetPart(std::uint32_t quarter, unsigned first);

  static constexpr std::uint32_t kSelectionFlag = 0x01;  // flags_ bit 0: a selection is set
  // The storage block (capacity + 4 bytes) must stay addressable by 32-bit sizes.
  static constexpr std::uint64_t kMaxCapacity = 0xFFFFFFF0u;
  /// The fatal "Memory allocation failure" of a text that would grow to `size` bytes.
  [[noreturn]] static void FailToHold(std::uint64_t size);

  /// Identical characters, or the same ASCII letter in either case.
  static bool SameLetterNoCase(unsigned char a, unsigned char b);
  /// Inserts formatted text through the 100-character number scratch string.
  void InsertNumber(std::string_view digits);
  /// The whole content of `path`, or the fatal file error that names the failure.
  static std::string ReadFileOrFail(Host& host, const std::string& path);
  /// Skips delimiters and finds the next word: [start, end), the cursor left on the closing
  /// quote of a quoted word (at the end when unclosed), else on the delimiter after the word.
  /// Returns the opening quote, or 0 for an unquoted word; end == start means no word.
  char ScanWord(std::uint32_t& start, std::uint32_t& end);
  /// ScanWord with `delimiter` telling the delimiters.
  template <class Delimiter>
  char ScanWordBy(Delimiter delimiter, std::uint32_t& start, std::uint32_t& end);
  /// Grows the storage as inserting `n` characters one at a time would.
  void GrowAsByChars(std::uint32_t n);
  /// GrowAsByChars(count), then InsertChars(p, count).
  void InsertAsByChars(const char* p, std::uint32_t count);
  /// The start / end of the line holding `pos`, as LineStart / LineEnd would move the cursor.
  std::uint32_t LineStartOf(std::uint32_t pos) const;
  std::uint32_t LineEndOf(std::uint32_t pos) const;
  /// Whether `p` points into this buffer's storage (the source of an insertion may).
  bool Owns(const char* p) const;

  /// The least storage a buffer holds: room for a short macro value or word.
  static constexpr std::uint32_t kMinStorage = 60;

  // Fields in their design order; the storage block holds storageSize_ bytes, at most
  // capacity + 4.
  std::uint32_t storageSize_ = 0;
  std::uint32_t capacity_ = 0;
  std::string text_;
  std::uint32_t length_ = 0;
  std::uint32_t selectionStart_ = 0;
  std::uint32_t cursor_ = 0;
  std::uint32_t flags_ = 0;
  CharSet delimiters_ = kDefaultDelimiters;
  /// The table of delimiters_ when it has one, else nullptr: found once, not at every word.
  const CharTable* delimiterTable_ = &kDefaultDelimiterTable;
  std::uint8_t realDecimals_ = 0;
  std::uint64_t revision_ = 0;
};

}  // namespace vexor
