// The key=value entries of a section, its numbered lines, and the edits of both.

#include "support/ascii.h"
#include "support/fatal.h"
#include "support/section_file.h"

namespace vexor {

namespace {

/// The characters that come before a number and end it: zero byte, blanks, ",", ":", ";", "_".
bool IsNumberSeparator(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == ':' ||
         c == ';' || c == '_';
}

/// Converts an entry's value: leading separators skipped, then an optional "-" (when
/// `signedValue`) and digits, "_" between digits ignored, up to the next separator or the end.
/// No digit, or any other character in the number, gives 0. Beyond `limit` is fatal, and so
/// is a byte of 128 or more.
std::int64_t ParseNumber(std::string_view value, bool hex, bool signedValue, std::uint64_t limit,
                         std::uint64_t negativeLimit) {
  std::size_t i = 0;
  auto at = [&](std::size_t k) -> unsigned char {
    unsigned char c = k < value.size() ? static_cast<unsigned char>(value[k]) : 0;
    if (c >= 128) Fatal("Illegal character", "in the number " + std::string(value));
    return c;
  };
  while (i < value.size() && IsNumberSeparator(at(i)))
    ++i;
  bool negative = false;
  if (signedValue && at(i) == '-') {
    negative = true;
    ++i;
  }
  if (DigitValue(at(i), hex) < 0) return 0;
  const unsigned base = hex ? 16 : 10;
  const std::uint64_t bound = negative ? negativeLimit : limit;
  std::uint64_t number = 0;
  for (;; ++i) {
    unsigned char c = at(i);
    if (c == '_') continue;
    if (IsNumberSeparator(c)) break;
    int digit = DigitValue(c, hex);
    if (digit < 0) return 0;
    number = number * base + static_cast<unsigned>(digit);
    if (number > bound) Fatal("Value out of range", std::string(value));
  }
  return negative ? -static_cast<std::int64_t>(number) : static_cast<std::int64_t>(number);
}

}  // namespace

void SectionFile::SaveAs(Host& host, const std::string& path) {
  text.SaveToFile(host, path);
}

bool SectionFile::FindKey(std::string_view key) {
  CountedString line;
  while (!text.AtEnd()) {
    text.CopyLineRestTo(&line);
    std::string_view rest = line.view();
    if (!rest.empty() && rest.front() == '[') return false;
    const std::size_t equals = rest.find('=');
    if (equals != std::string_view::npos && TrimChars(rest.substr(0, equals), kSpaceTab) == key) {
      text.Advance(static_cast<std::uint32_t>(equals + 1));
      return true;
    }
    text.LineEnd();
    text.SkipChars(kBlanks);
  }
  return false;
}

bool SectionFile::FindEntry(std::string_view section, std::string_view key) {
  return FindSection(section) && FindKey(key);
}

void SectionFile::StripComment(std::string& value) {
  const std::size_t semicolon = value.find(';');
  if (semicolon == std::string::npos) return;
  value = std::string(TrimChars(std::string_view(value).substr(0, semicolon), kSpaceTab));
}

void SectionFile::StripComment(CountedString& value) {
  std::string copy = value.str();
  StripComment(copy);
  value.assign(copy);
}

bool SectionFile::ReadString(std::string_view section, std::string_view key, CountedString& dest) {
  if (!FindEntry(section, key)) return false;
  text.CopyLineRestTo(&dest);
  if (stripComments != 0) StripComment(dest);
  return true;
}

std::optional<std::string> SectionFile::ReadStringCopy(std::string_view section,
                                                       std::string_view key) {
  if (!FindEntry(section, key)) return std::nullopt;
  std::string value = text.NewLineRest();
  if (stripComments != 0) StripComment(value);
  return value;
}

std::uint32_t SectionFile::ReadHex(std::string_view section, std::string_view key) {
  std::optional<std::string> value = ReadStringCopy(section, key);
  if (!value) return 0;
  return static_cast<std::uint32_t>(ParseNumber(*value, true, false, 0xFFFFFFFFu, 0));
}

std::int32_t SectionFile::ReadInt(std::string_view section, std::string_view key) {
  std::optional<std::string> value = ReadStringCopy(section, key);
  if (!value) return 0;
  return static_cast<std::int32_t>(ParseNumber(*value, false, true, 0x7FFFFFFFu, 0x80000000u));
}

std::uint32_t SectionFile::ReadUnsigned(std::string_view section, std::string_view key) {
  std::optional<std::string> value = ReadStringCopy(section, key);
  if (!value) return 0;
  return static_cast<std::uint32_t>(ParseNumber(*value, false, false, 0xFFFFFFFFu, 0));
}

bool SectionFile::ReadBytes(std::string_view section, std::string_view key, std::uint8_t* buffer,
                            std::uint32_t count) {
  if (!FindEntry(section, key)) return false;
  const char* base = text.View().data();
  char pair[3] = "00";
  std::uint32_t stored = 0;
  for (std::uint32_t pos = text.Position(); stored < count;) {
    // The text is NUL-terminated, so base[pos + 1] is readable whenever base[pos] is not NUL.
    const auto c1 = static_cast<unsigned char>(base[pos]);
    if (c1 == '\t' || c1 == ' ') {
      ++pos;
      continue;
    }
    if (c1 == '\r' || c1 == '\n') return true;
    if (c1 == 0) return false;
    const auto c2 = static_cast<unsigned char>(base[pos + 1]);
    if (DigitValue(c1, true) < 0 || DigitValue(c2, true) < 0) return false;
    pair[0] = static_cast<char>(c1);
    pair[1] = static_cast<char>(c2);
    buffer[stored++] =
        static_cast<std::uint8_t>(DigitValue(pair[0], true) << 4 | DigitValue(pair[1], true));
    pos += 2;
  }
  return true;
}

void SectionFile::WriteEntry(std::string_view section, std::string_view key, std::string_view value,
                             bool finalBreak) {
  if (!FindSection(section)) {
    text.MoveToEnd();
    EndLastLine();
    text.InsertString("[");
    text.InsertString(section);
    text.InsertString("]\r\n");
    text.InsertString(key);
    text.InsertString("=");
    text.InsertString(value);
    if (finalBreak) text.InsertString("\r\n");
    return;
  }
  if (FindKey(key)) {
    const std::uint32_t start = text.Position();
    text.Select(start, text.LineEnd());
    text.ReplaceSelection(value);
    return;
  }
  // The cursor is on the line that ends the section, or at the end: the new entry gets a line
  // of its own after the section's last line that holds anything (the header's at the least),
  // before any blank lines, and no byte of an existing line changes.
  std::uint32_t at = text.AtEnd() ? text.Length() : text.LineStart();
  while (at > 0) {
    text.MoveTo(at - 1);
    const std::uint32_t start = text.LineStart();
    if (!TrimChars(text.View().substr(start, at - start), kWhitespace).empty()) {
      break;
    }
    at = start;
  }
  text.MoveTo(at);
  // After a last line without a line end the entry becomes the new last line, without one.
  const char before = at > 0 ? text.View()[at - 1] : '\n';
  const bool openLine = before != '\n' && before != '\r';
  if (openLine) text.InsertString("\r\n");
  text.InsertString(key);
  text.InsertString("=");
  text.InsertString(value);
  if (!openLine) text.InsertString("\r\n");
}

void SectionFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  WriteEntry(section, key, value, true);
}

void SectionFile::WriteHex(std::string_view section, std::string_view key, std::uint32_t value) {
  TextBuffer digits;
  digits.InsertHex32(value);
  WriteEntry(section, key, digits.View(), true);
}

void SectionFile::WriteBytes(std::string_view section, std::string_view key,
                             const std::uint8_t* buffer, std::uint32_t count) {
  TextBuffer digits;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (buffer[i] < 0x10) digits.InsertChar('0');
    digits.InsertHex8(buffer[i]);
  }
  WriteEntry(section, key, digits.View(), false);
}

void SectionFile::WriteInt(std::string_view section, std::string_view key, std::int32_t value) {
  TextBuffer digits;
  digits.InsertInt32(value);
  WriteEntry(section, key, digits.View(), true);
}

void SectionFile::WriteUnsigned(std::string_view section, std::string_view key,
                                std::uint32_t value) {
  TextBuffer digits;
  digits.InsertUns32(value);
  WriteEntry(section, key, digits.View(), true);
}

bool SectionFile::DeleteKey(std::string_view section, std::string_view key) {
  if (!FindEntry(section, key)) return false;
  text.DeleteLine();
  return true;
}

void SectionFile::DeleteSection(std::string_view section) {
  if (LocateSection(section) == kNotFound) return;
  // Only the section's own bytes go: the other sections keep theirs, blanks included.
  const bool last = nextHeaderPos == kNotFound;
  text.DeleteRange(headerPos, nextHeaderPos);
  // A header quoted inside a line of the last section leaves that line without its line end.
  if (last) {
    text.MoveToEnd();
    EndLastLine();
  }
}

void SectionFile::EndLastLine() {
  const std::uint32_t length = text.Length();
  if (!text.AtEnd() || length == 0) return;
  const char last = text.View()[length - 1];
  if (last != '\n' && last != '\r') text.InsertString("\r\n");
}

void SectionFile::AppendSection(std::string_view section, std::string_view body) {
  text.MoveToEnd();
  EndLastLine();
  text.InsertString("[");
  text.InsertString(section);
  text.InsertString("]\r\n");
  text.InsertString(body);
  text.InsertString("\r\n");
}

void SectionFile::WriteSectionText(std::string_view section, std::string_view body) {
  if (LocateSection(section) == kNotFound) {
    if (!FindHeader(section)) {
      AppendSection(section, body);
      return;
    }
    // A block without its closing tag cannot be located, and a section appended after it would
    // never be found (the first header wins): its body is replaced as a plain one instead.
    headerPos = text.Position();
    const std::uint32_t bodyLine = text.NextLine();
    nextHeaderPos = text.PeekChar() == '[' ? bodyLine : NextHeader(bodyLine + 1);
  }
  // A block is replaced with its tags: the new body starts on the line after the header.
  text.MoveTo(headerPos);
  text.NextLine();
  // A header that ends the text without a line end would otherwise get the body on its line.
  EndLastLine();
  const std::uint32_t start = text.Position();
  if (start > 0 && text.View()[start - 1] == '\r' && !body.empty() && body.front() == '\n') {
    // A header line ended by a lone CR would join a body's first LF into one CR LF line end,
    // and the body would read back without it: the header's CR gets a LF of its own.
    text.InsertString("\n");
    if (nextHeaderPos != kNotFound) ++nextHeaderPos;
  }
  text.Select(text.Position(), nextHeaderPos);
  text.ReplaceSelection(body);
  if (text.AtEnd()) {
    text.InsertString("\r\n");
  } else if (text.PeekChar() == '[') {
    text.InsertString("\r\n\r\n");
  }
}

bool SectionFile::LineExists(bool emptyEnds) const {
  if (text.AtEnd()) return false;
  const std::uint32_t c = text.PeekChar();
  if (c == '[') return false;
  if (!emptyEnds) return true;
  // A line of blanks ends the lines as an empty one does: the section's first line is found
  // past blanks, so such a line could never stand first.
  return !TrimChars(text.NewLineRest(), kSpaceTab).empty();
}

bool SectionFile::FindFirstLine(std::string_view section) {
  if (!FindSection(section)) return false;
  // Whole lines, indentation included: the walk goes from line start to line start, so an
  // edit never splits a line and a line is judged by its own first character.
  if (!text.AtEnd()) text.LineStart();
  return true;
}

bool SectionFile::WalkToLine(std::string_view section, std::uint32_t index, bool emptyEnds) {
  if (!FindFirstLine(section)) return false;
  for (std::uint32_t step = 0; step < index; ++step) {
    if (!LineExists(emptyEnds)) return false;
    text.NextLine();
  }
  return LineExists(emptyEnds);
}

std::uint32_t SectionFile::CountSectionLines(std::string_view section) {
  if (!FindFirstLine(section)) return 0;
  std::uint32_t count = 0;
  while (LineExists(true)) {
    text.NextLine();
    ++count;
  }
  return count;
}

bool SectionFile::ReadSectionLine(std::string_view section, std::uint32_t index,
                                  CountedString& dest) {
  if (!WalkToLine(section, index, true)) return false;
  text.CopyLineTo(&dest);
  return true;
}

std::int32_t SectionFile::FindSectionLine(std::string_view section, std::string_view line) {
  if (!FindFirstLine(section)) return -1;
  for (std::int32_t steps = 0; LineExists(true); ++steps) {
    if (EqualsNoCase(text.NewLineRest(), line)) return steps;
    text.NextLine();
  }
  return -1;
}

bool SectionFile::DeleteSectionLine(std::string_view section, std::uint32_t index) {
  if (!WalkToLine(section, index, false)) return false;
  text.DeleteLine();
  return true;
}

void SectionFile::InsertSectionLine(std::string_view section, std::uint32_t index,
                                    std::string_view line) {
  if (!FindFirstLine(section)) {
    AppendSection(section, line);
    return;
  }
  for (std::uint32_t step = 0; step < index; ++step) {
    if (!LineExists(false)) {
      // Fewer lines than index: go to the start of the line after the section's last one.
      text.MoveBack(1);
      text.SkipCharsBack(kBlanks);
      text.LineStart();
      text.NextLine();
      break;
    }
    text.NextLine();
  }
  // After a last line without a line end, the new line would be glued onto it.
  EndLastLine();
  text.InsertString(line);
  text.InsertString("\r\n");
}

void SectionFile::ReplaceSectionLine(std::string_view section, std::uint32_t index,
                                     std::string_view line) {
  if (!WalkToLine(section, index, false)) {
    InsertSectionLine(section, index, line);
    return;
  }
  const std::uint32_t start = text.Position();
  text.Select(start, text.LineEnd());
  text.ReplaceSelection(line);
  if (text.AtEnd()) text.InsertString("\r\n");
}

bool SectionFile::KeyExists(std::string_view section, std::string_view key) {
  return FindEntry(section, key);
}

void SectionFile::SetStripComments(std::uint8_t flag) {
  stripComments = flag;
}

}  // namespace vexor
