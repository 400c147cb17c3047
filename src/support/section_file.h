#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/counted_string.h"
#include "support/label_index.h"
#include "support/text_buffer.h"

namespace vexor {

/// A document of named sections held as one TextBuffer: a header "[" + name + "]" found as an
/// exact search from the start would find it (through one index of the text's labels), a body
/// running to the next line that begins with "[", and the two block forms <text>...</text> and
/// <bin>...</bin>. Inside a section, lines holding "=" are key=value entries. Every look-up moves
/// `text`'s cursor; edits change `text` in memory only. Not reentrant: look-ups share the location
/// fields.
class SectionFile final {
 public:
  /// The whole file as `text`, cursor at the start; unreadable files are fatal.
  SectionFile(Host& host, const std::string& path);
  /// An empty document.
  SectionFile();
  ~SectionFile() = default;

  void Destroy();
  /// Writes the whole text to `path`, byte for byte (created or replaced); failure is fatal.
  void SaveAs(Host& host, const std::string& path);
  /// Writes key=value into the section: replaces an existing entry's value, else adds the
  /// entry after the section's last non-blank character, else appends a new section.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  /// Copies the entry's value (comment-stripped when stripping is on) into `dest`; false when
  /// the section or key is missing (dest untouched); a value longer than dest is fatal.
  bool ReadString(std::string_view section, std::string_view key, CountedString& dest);
  /// The entry's value as a new string (comment-stripped when on); nullopt when missing.
  std::optional<std::string> ReadStringCopy(std::string_view section, std::string_view key);
  /// Writes the value in upper-case hexadecimal, "_" before the last four of more digits.
  void WriteHex(std::string_view section, std::string_view key, std::uint32_t value);
  /// The value read as hexadecimal; 0 when missing or not a number. "Value out of range" and
  /// "Illegal character" (a byte of 128 or more) are fatal.
  std::uint32_t ReadHex(std::string_view section, std::string_view key);
  /// Writes `count` bytes as two upper-case hexadecimal digits each, without separators.
  void WriteBytes(std::string_view section, std::string_view key, const std::uint8_t* buffer,
                  std::uint32_t count);
  /// Reads hexadecimal pairs (tabs and spaces between them) into `buffer`, at most `count`:
  /// true at the line end or once `count` bytes are stored; false when missing, at a zero byte
  /// (the end of the text) or at any other character. Bytes stored before a failure stay.
  bool ReadBytes(std::string_view section, std::string_view key, std::uint8_t* buffer,
                 std::uint32_t count);
  /// Writes the value in signed decimal.
  void WriteInt(std::string_view section, std::string_view key, std::int32_t value);
  /// The value read as signed decimal ("-" allowed, "+" not); 0 when missing or not a number;
  /// fatal as ReadHex.
  std::int32_t ReadInt(std::string_view section, std::string_view key);
  /// Writes the value in unsigned decimal.
  void WriteUnsigned(std::string_view section, std::string_view key, std::uint32_t value);
  /// The value read as unsigned decimal; 0 when missing or not a number; fatal as ReadHex.
  std::uint32_t ReadUnsigned(std::string_view section, std::string_view key);
  /// Deletes the entry's whole line; false when the section or key is missing.
  bool DeleteKey(std::string_view section, std::string_view key);
  /// Deletes the section from its header to the next one, leaving every other byte; a text
  /// left ending inside a line gets a CR LF. Nothing when the section cannot be located.
  void DeleteSection(std::string_view section);
  /// Deletes line `index` (0-based; empty lines count) of the section; false when absent.
  bool DeleteSectionLine(std::string_view section, std::uint32_t index);
  /// The section's content as text (plain or text block) into `dest`; false when missing,
  /// unreadable or a bin block (dest untouched). A null `dest` only answers whether it is
  /// readable as text; the new-string form is ReadSectionTextCopy. Overflowing dest is fatal.
  bool ReadSectionText(std::string_view section, CountedString* dest);
  /// The section's content as a new string; nullopt when missing, unreadable or a bin block.
  std::optional<std::string> ReadSectionTextCopy(std::string_view section);
  /// Replaces the section's whole body (a block's tags included) by `body`, or appends a new
  /// section when the header is missing. A block without its closing tag is replaced as a
  /// plain body, up to the next line that begins with "[".
  void WriteSectionText(std::string_view section, std::string_view body);
  /// Decodes the section's bin block into `dest` (cleared first); false when it is not a
  /// readable bin block, with the bytes decoded so far left in `dest`.
  bool ReadBinBlock(std::string_view section, TextBuffer& dest);
  /// Replaces line `index` of the section by `line`; inserts as InsertSectionLine when the
  /// section or the line is absent.
  void ReplaceSectionLine(std::string_view section, std::uint32_t index, std::string_view line);
  /// Inserts `line` + CR LF before line `index`, after the section's last line when it has
  /// fewer lines, or in a new section when it is missing.
  void InsertSectionLine(std::string_view section, std::uint32_t index, std::string_view line);
  /// Copies line `index` (an empty line or one of blanks ends the lines) into `dest`; false
  /// when absent.
  bool ReadSectionLine(std::string_view section, std::uint32_t index, CountedString& dest);
  /// Index of the first line equal to `line`, letters without case; -1 when none.
  std::int32_t FindSectionLine(std::string_view section, std::string_view line);
  /// Whether the header occurs anywhere in the text.
  bool SectionExists(std::string_view section);
  /// As `text.MoveToStart()` then `text.Find(label)`: the first occurrence of `label` anywhere
  /// in the text, or kNotFound; the cursor is left on it, or at the end.
  std::uint32_t FindLabel(std::string_view label) { return labels_.Find(text, label); }
  bool KeyExists(std::string_view section, std::string_view key);
  /// Number of lines before the first empty (or blanks-only) line, header line or the end; 0
  /// when missing.
  std::uint32_t CountSectionLines(std::string_view section);
  /// Switches comment stripping of values read as text on (non-zero) or off.
  void SetStripComments(std::uint8_t flag);
  /// Finds the header; the cursor goes to the first non-blank character after its line (the
  /// end of the text when not found).
  bool FindSection(std::string_view section);
  /// Finds the section and fills the location fields; kNotFound when missing or a block
  /// without its closing tag.
  std::uint32_t LocateSection(std::string_view section);
  /// As LocateSection, for the header whose "[" stands at `header`: the body's start, or
  /// kNotFound for a block without its closing tag.
  std::uint32_t LocateSectionAt(std::uint32_t header);
  /// From the cursor to the end of the current section, finds the entry whose trimmed key
  /// equals `key` exactly; the cursor ends just after its "=". A line over 4096 characters
  /// is fatal.
  bool FindKey(std::string_view key);

  /// Cuts `value` at its first ";" and trims spaces and tabs at both ends; unchanged when it
  /// holds no ";".
  static void StripComment(std::string& value);
  static void StripComment(CountedString& value);

  static constexpr std::uint32_t kBinBlock = 0x01;
  static constexpr std::uint32_t kTextBlock = 0x02;

  TextBuffer text;
  std::uint32_t flags = 0;
  std::uint32_t headerPos = 0;
  std::uint32_t nextHeaderPos = 0;
  std::uint32_t bodyStart = 0;
  std::uint32_t bodyEnd = 0;
  /// Where a block's closing tag starts, when `flags` tell of a block.
  std::uint32_t closeTagPos = 0;
  std::uint8_t stripComments = 0;

 private:
  /// Where each label first stands in `text`, found once; every look-up goes through it.
  LabelIndex labels_;

  /// Searches "[" + section + "]" from the start; the cursor ends on its "[" or at the end.
  bool FindHeader(std::string_view section);
  /// The first "[" at or after `from` (which is past the text's first character) that begins
  /// a line, or kNotFound; the cursor goes there, or to the end.
  std::uint32_t NextHeader(std::uint32_t from);
  /// FindSection, then FindKey: the shared first step of the entry operations.
  bool FindEntry(std::string_view section, std::string_view key);
  /// Writes one entry by the three cases of the writers; `finalBreak` ends a new section's
  /// entry with CR LF.
  void WriteEntry(std::string_view section, std::string_view key, std::string_view value,
                  bool finalBreak);
  /// At the end of a text whose last line has no line end, ends that line with CR LF, so that
  /// what is inserted next starts a line of its own; anywhere else nothing happens.
  void EndLastLine();
  /// Appends "\r\n[" + section + "]\r\n" + body + "\r\n" at the end of the text.
  void AppendSection(std::string_view section, std::string_view body);
  /// Whether the cursor (at a line's start) stands on a line of the section: not "[" and not
  /// the end, and with `emptyEnds` not an empty line or one of blanks only either.
  bool LineExists(bool emptyEnds) const;
  /// FindSection, then the cursor to the start of the line it found (the section's first line).
  bool FindFirstLine(std::string_view section);
  /// FindFirstLine, then `index` lines down, the line existing before each step and after the
  /// last.
  bool WalkToLine(std::string_view section, std::uint32_t index, bool emptyEnds);
};

}  // namespace vexor
