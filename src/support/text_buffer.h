#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/char_set.h"
#include "support/counted_string.h"

namespace vexor {

class OutputSink;

/// The "nothing found" position: all 32 bits set.
inline constexpr std::uint32_t kNotFound = 0xFFFFFFFFu;

/// A growable byte text with a cursor. Positions are indexes 0..Length(); the byte after the
/// text is always NUL, so reading at the end yields NUL. Scans and searches return kNotFound
/// when nothing is found. Failures are the fatal errors of the program (Fatal()).
/// The operations stand in their fixed slot order; the numbers are the slots.
class TextBuffer final {
 public:
  /// Create: empty, capacity 4094, default delimiters, no selection, real decimals 0.
  TextBuffer();
  TextBuffer(TextBuffer&&) noexcept = default;
  TextBuffer& operator=(TextBuffer&&) noexcept = default;
  virtual ~TextBuffer() = default;

  /// Re-initialises this buffer in place as Create does.
  void Create();
  /// Re-initialises this buffer in place with the whole content of `path`: capacity = the file's
  /// size, cursor 0. "File open failure" / "File read error" when it cannot be opened / read.
  void CreateFromFile(const std::string& path);

  /*  0 */ virtual void Destroy();  ///< releases the storage; the buffer is then empty, capacity 0
  /*  1 */ virtual void Clear();    ///< empty text with fresh storage of capacity 4094; cursor 0
  /// `dest` := text[start, min(end, length)); empty when start > length; overflow is fatal.
  /*  2 */ virtual void CopyRangeTo(std::uint32_t start, std::uint32_t end,
                                    CountedString& dest) const;
  /// The range as a new string; nullopt when start > length; empty when end < start.
  /*  3 */ virtual std::optional<std::string> NewStringFromRange(std::uint32_t start,
                                                                 std::uint32_t end) const;
  /// Inserts text[start, min(end, length)) into `dest` at its cursor, one character at a time.
  /*  4 */ virtual void AppendRangeTo(std::uint32_t start, std::uint32_t end,
                                      TextBuffer& dest) const;
  /// Reads the next word into `dest`; returns `dest`, or nullptr (dest emptied) when none.
  /// A double-quoted word leaves the cursor after its closing quote, a single-quoted one on it.
  /*  5 */ virtual CountedString* ReadWordInto(CountedString* dest);
  /// As ReadWordInto, as a new string; after a quoted word the cursor stays on the closing quote.
  /*  6 */ virtual std::optional<std::string> ReadWord();
  /*  7 */ virtual void InsertString(std::string_view s);  ///< at the cursor; cursor after it
  /*  8 */ virtual void InsertChars(const char* p, std::uint32_t count);
  /*  9 */ virtual void InsertChar(char c);
  /* 10 */ virtual void InsertBoolean(std::uint8_t b);  ///< "true" when b != 0, else "false"
  /// Upper-case hexadecimal without leading zeros, "_" before the last four of more digits.
  /* 11 */ virtual void InsertHex8(std::uint8_t v);
  /* 12 */ virtual void InsertHex16(std::uint16_t v);
  /* 13 */ virtual void InsertHex32(std::uint32_t v);
  /// All 16 / 32 digits in groups of four separated by "_".
  /* 14 */ virtual void InsertHex64(std::uint64_t v);
  /* 15 */ virtual void InsertHex128(unsigned __int128 v);
  /* 16 */ virtual void InsertUns8(std::uint8_t v);
  /* 17 */ virtual void InsertUns16(std::uint16_t v);
  /* 18 */ virtual void InsertUns32(std::uint32_t v);
  /* 19 */ virtual void InsertUns64(std::uint64_t v);
  /* 20 */ virtual void InsertUns128(unsigned __int128 v);
  /* 21 */ virtual void InsertInt8(std::int8_t v);
  /* 22 */ virtual void InsertInt16(std::int16_t v);
  /* 23 */ virtual void InsertInt32(std::int32_t v);
  /* 24 */ virtual void InsertInt64(std::int64_t v);
  /* 25 */ virtual void InsertInt128(__int128 v);
  /// Fixed notation with RealDecimals decimals, or scientific when it is 0; field of 50, trimmed.
  /* 26 */ virtual void InsertReal32(float v);
  /* 27 */ virtual void InsertReal64(double v);
  /* 28 */ virtual void InsertReal80(long double v);
  /* 29 */ virtual void InsertCharSet(const CharSet& set);
  /* 30 */ virtual void InsertBuffer(const TextBuffer& other);
  /* 31 */ virtual void InsertFile(const std::string& path);
  /* 32 */ virtual void LoadFile(const std::string& path);
  /* 33 */ virtual void DeleteChars(std::uint32_t n);  ///< at the cursor; cursor unchanged
  /* 34 */ virtual void DeleteLine();                  ///< current line and its line end
  /// Deletes [start, min(end, length)) when start < length and start < end; cursor at start.
  /* 35 */ virtual void DeleteRange(std::uint32_t start, std::uint32_t end);
  /* 36 */ virtual void Overwrite(std::string_view s);
  /* 37 */ virtual void OverwriteAt(std::uint32_t index, std::string_view s);
  /* 38 */ virtual void OverwriteChar(char c, std::uint32_t n);
  /* 39 */ virtual void Trim();  ///< blanks off both ends; cursor at the end
  /* 40 */ virtual void TrimStart();
  /* 41 */ virtual void DropTail(std::uint32_t n);
  /* 42 */ virtual void UpperCase(std::uint32_t n);
  /* 43 */ virtual void LowerCase(std::uint32_t n);
  /* 44 */ virtual void Select(std::uint32_t start, std::uint32_t end);
  /* 45 */ virtual std::uint32_t SelectionStart() const;
  /* 46 */ virtual void CopySelectionTo(CountedString& dest) const;
  /* 47 */ virtual void DeleteSelection();
  /* 48 */ virtual void ReplaceSelection(std::string_view s);
  /* 49 */ virtual void ReplaceSelectionWithBuffer(const TextBuffer& other);
  /// First occurrence at or after the cursor (scan ends at a NUL): cursor there, or at the end.
  /* 50 */ virtual std::uint32_t Find(std::string_view s);
  /* 51 */ virtual std::uint32_t FindNoCase(std::string_view s);
  /* 52 */ virtual std::uint32_t FindBack(std::string_view s);
  /* 53 */ virtual std::uint32_t FindBackNoCase(std::string_view s);
  /// The cursor when the text there begins with `s`, else kNotFound; cursor unchanged.
  /* 54 */ virtual std::uint32_t MatchAt(std::string_view s) const;
  /* 55 */ virtual std::uint32_t MatchAtNoCase(std::string_view s) const;
  /* 56 */ virtual bool Equals(const TextBuffer& other) const;
  /// -1, 0 or 1 as this text orders before, with or after `other`, letters without case.
  /* 57 */ virtual int CompareNoCase(const TextBuffer& other) const;
  /// Advances over members of `set`: the first non-member's position, or kNotFound at the end.
  /* 58 */ virtual std::uint32_t SkipChars(const CharSet& set);
  /* 59 */ virtual std::uint32_t SkipCharsBack(const CharSet& set);
  /// Advances to the first member of `set`: its position, or kNotFound at the end.
  /* 60 */ virtual std::uint32_t SkipToChars(const CharSet& set);
  /* 61 */ virtual std::uint32_t SkipToCharsBack(const CharSet& set);
  /* 62 */ virtual std::uint32_t MoveToEnd();
  /* 63 */ virtual std::uint32_t MoveToStart();
  /* 64 */ virtual std::uint32_t LineStart();
  /// Cursor to the first CR or LF at or after it, or the end.
  /* 65 */ virtual std::uint32_t LineEnd();
  /* 66 */ virtual std::uint32_t WordStart();
  /* 67 */ virtual std::uint32_t WordEnd();
  /* 68 */ virtual std::uint32_t MoveTo(std::uint32_t index);  ///< min(index, length)
  /* 69 */ virtual std::uint32_t MoveBack(std::uint32_t n);
  /* 70 */ virtual std::uint32_t Advance(std::uint32_t n);
  /* 71 */ virtual std::uint32_t LinesUp(std::uint32_t n);
  /* 72 */ virtual std::uint32_t LinesDown(std::uint32_t n);
  /* 73 */ virtual std::uint32_t CopyWordTo(CountedString* dest) const;
  /// The current line without its line end into `dest`; returns the line's start.
  /* 74 */ virtual std::uint32_t CopyLineTo(CountedString* dest) const;
  /// Cursor to line end into `dest`; returns the cursor; cursor unchanged.
  /* 75 */ virtual std::uint32_t CopyLineRestTo(CountedString* dest) const;
  /* 76 */ virtual std::string NewLineRest() const;
  /* 77 */ virtual std::uint32_t CopyWordRestTo(CountedString* dest) const;
  /// Cursor to the start of the next line, or the end on the last line.
  /* 78 */ virtual std::uint32_t NextLine();
  /* 79 */ virtual std::uint32_t PrevLine();
  /* 80 */ virtual void Print(OutputSink& out) const;  ///< a NUL is written as a space
  /// Creates or replaces the file with exactly the text's bytes.
  /* 81 */ virtual void SaveToFile(const std::string& path) const;
  /* 82 */ virtual std::string NewString() const;  ///< the text up to its first NUL
  /* 83 */ virtual void SetRealDecimals(std::uint8_t n);
  /* 84 */ virtual void SetDelimiters(const CharSet& set);
  /* 85 */ virtual std::uint32_t Capacity() const;
  /* 86 */ virtual std::uint32_t Length() const;
  /* 87 */ virtual std::uint32_t Position() const;
  /* 88 */ virtual const char* CursorPtr() const;
  /* 89 */ virtual std::uint32_t PeekChar() const;  ///< zero-extended; NUL at the end
  /* 90 */ virtual char* TextPtr();
  /* 91 */ virtual const char* EndPtr() const;
  /* 92 */ virtual std::uint32_t LineCount() const;
  /// LF characters before the cursor plus one; 0 when there is none.
  /* 93 */ virtual std::uint32_t LineNumber() const;
  /* 94 */ virtual bool AtEnd() const;

  /// The text as a view (for tests and output).
  std::string_view View() const { return {text_.get(), length_}; }
  const CharSet& Delimiters() const { return delimiters_; }

 private:
  /* 95 */ virtual void Reserve(std::uint32_t capacity);
  /* 96 */ virtual void OpenGap(std::uint32_t n);
  /* 97 */ virtual void CloseGap(std::uint32_t n);
  /* 98 */ virtual void InsertCharSetPart(std::uint32_t quarter, unsigned first);

  void InsertNumber(std::string_view digits);

  // Fields in their design order; the storage block holds capacity + 4 bytes.
  std::uint32_t storageSize_ = 0;
  std::uint32_t capacity_ = 0;
  std::unique_ptr<char[]> text_;
  std::uint32_t length_ = 0;
  std::uint32_t selectionStart_ = 0;
  std::uint32_t cursor_ = 0;
  std::uint32_t flags_ = 0;
  CharSet delimiters_ = kDefaultDelimiters;
  std::uint8_t realDecimals_ = 0;
};

}  // namespace vexor
