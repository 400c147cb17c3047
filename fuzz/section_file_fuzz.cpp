// Edits a section document with a sequence of writes, edits and reads decoded from the bytes,
// and checks each one: a write reads back exactly, an edit changes only the bytes of its own
// section (and those as it says), the other entries of the section and the other sections read
// as before, and a read changes nothing. A violated check aborts, so libFuzzer reports it.
//
// Input: two bytes (little-endian) giving the document's length, the document, then operations.
// Each operation is an opcode byte and its arguments: a name byte (below 0xF0 a name of the
// pool, else a string of its own), a value string (a length byte and the bytes), a number (four
// bytes), an index byte. Missing bytes read as zeros, so every input decodes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/counted_string.h"
#include "support/fatal.h"
#include "support/section_file.h"

namespace {

using vexor::CountedString;
using vexor::kNotFound;
using vexor::SectionFile;

[[noreturn]] void Fail(const char* check, const std::string& text) {
  std::fprintf(stderr, "section_file_fuzz: check failed: %s\ntext (%zu bytes):\n", check,
               text.size());
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fprintf(stderr, "\n");
  std::abort();
}

#define CHECK(condition, text)                \
  do {                                        \
    if (!(condition)) Fail(#condition, text); \
  } while (0)

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t Number() {
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
      n |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return n;
  }
  std::string Bytes(std::size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }
  std::string String() { return Bytes(Byte()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const char* const kSections[] = {"a", "b", "c", "BUILD", "MACROS", "x y", "out.txt", ""};
const char* const kKeys[] = {"k", "x", "y", "K", "key", "a b", "n", ""};

std::string Name(Reader& in, const char* const* pool, std::size_t count) {
  std::uint8_t b = in.Byte();
  return b < 0xF0 ? pool[b % count] : in.String();
}

bool Has(std::string_view s, std::string_view chars) {
  return s.find_first_of(chars) != std::string_view::npos;
}

bool StartsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool ContainsNoCase(std::string_view s, std::string_view what) {
  for (std::size_t i = 0; i + what.size() <= s.size(); ++i) {
    if (StartsNoCase(s.substr(i), what)) return true;
  }
  return false;
}

const std::string_view kBreaks("\r\n\0", 3);

// A section name, key, value or line that the document can hold as written. Written text holds
// no "[": a header is found wherever its text first occurs, so "[name]" inside a value would
// become that section's header for every later look-up (the format's rule, not a fault).
bool GoodName(std::string_view s) {
  return !Has(s, kBreaks);
}
bool GoodKey(std::string_view k) {
  return !Has(k, kBreaks) && !Has(k, "[") && k.find('=') == std::string_view::npos &&
         (k.empty() || (k.front() != ' ' && k.front() != '\t' && k.back() != ' ' &&
                        k.back() != '\t' && k.front() != '['));
}
bool GoodValue(std::string_view v) {
  return !Has(v, kBreaks) && !Has(v, "[");
}
bool GoodLine(std::string_view l) {
  return GoodValue(l) && !l.empty() && l.front() != '[' && l.front() != ' ' && l.front() != '\t';
}
// A body that stays a plain section: no "[" (so no line of it begins one), no block tags.
bool GoodBody(std::string_view b) {
  if (b.find('\0') != std::string_view::npos || Has(b, "[")) return false;
  return !StartsNoCase(b, "<text>") && !StartsNoCase(b, "<bin>") && !ContainsNoCase(b, "</text>") &&
         !ContainsNoCase(b, "</bin>");
}

// What a new section's header needs in front of it to start a line of its own.
std::string LineBreakAfter(const std::string& text) {
  return text.empty() || text.back() == '\n' || text.back() == '\r' ? "" : "\r\n";
}

// Where a section lies in the text: its header, the end of the header's line, and its end (the
// next line that begins with "[", the end of a block's closing tag's section, or the end).
struct Region {
  std::size_t header = std::string::npos, lineEnd = 0, end = 0;
  bool located = false;
};

Region Locate(SectionFile& doc, const std::string& section) {
  Region r;
  const std::string text(doc.text.View());
  r.header = text.find("[" + section + "]");
  if (r.header == std::string::npos) return r;
  r.lineEnd = text.find_first_of("\r\n", r.header);
  if (r.lineEnd == std::string::npos) r.lineEnd = text.size();
  r.end = text.size();
  for (std::size_t at = r.lineEnd + 1; at < text.size(); ++at) {
    if (text[at] == '[' && (text[at - 1] == '\n' || text[at - 1] == '\r')) {
      r.end = at;
      break;
    }
  }
  r.located = doc.LocateSection(section) != kNotFound;
  if (r.located) {
    std::size_t next = doc.nextHeaderPos == kNotFound ? text.size() : doc.nextHeaderPos;
    r.end = std::max(r.end, next);
  }
  return r;
}

// How `after` differs from `before`: one changed stretch, [prefix, before.size() - suffix) of
// the old text replaced by [prefix, after.size() - suffix) of the new.
struct Diff {
  std::size_t prefix = 0, suffix = 0;
  std::size_t oldLength(const std::string& before) const { return before.size() - prefix - suffix; }
};

// The longest common prefix first (`prefixFirst`), so the stretch lies as far right as it can,
// or the longest common suffix first, so it lies as far left as it can.
Diff Compare(const std::string& before, const std::string& after, bool prefixFirst = true) {
  Diff d;
  const std::size_t shorter = std::min(before.size(), after.size());
  auto prefix = [&](std::size_t limit) {
    while (d.prefix < limit && before[d.prefix] == after[d.prefix])
      ++d.prefix;
  };
  auto suffix = [&](std::size_t limit) {
    while (d.suffix < limit &&
           before[before.size() - 1 - d.suffix] == after[after.size() - 1 - d.suffix])
      ++d.suffix;
  };
  if (prefixFirst) {
    prefix(shorter);
    suffix(shorter - d.prefix);
  } else {
    suffix(shorter);
    prefix(shorter - d.suffix);
  }
  return d;
}

// Both texts, for a report.
std::string Both(const std::string& before, const std::string& after) {
  return before + "\n=== after ===\n" + after;
}

// The change lies within [from, to] of the old text.
void CheckWithin(const std::string& before, const std::string& after, std::size_t from,
                 std::size_t to) {
  if (before == after) return;
  // A stretch that repeats next to it can be placed anywhere between the two extremes.
  CHECK(Compare(before, after, true).prefix >= from, Both(before, after));
  CHECK(before.size() - Compare(before, after, false).suffix <= to, Both(before, after));
}

// Only `added` bytes were inserted, nothing removed.
void CheckInsertion(const std::string& before, const std::string& after, std::size_t added) {
  CHECK(after.size() == before.size() + added, Both(before, after));
  Diff d = Compare(before, after);
  CHECK(d.oldLength(before) == 0, Both(before, after));
}

// A stretch of `removed` bytes was replaced by `added` bytes.
void CheckReplacement(const std::string& before, const std::string& after, std::size_t removed,
                      std::size_t added) {
  CHECK(after.size() + removed == before.size() + added, Both(before, after));
  if (before == after) return;
  Diff d = Compare(before, after);
  CHECK(d.oldLength(before) <= removed, Both(before, after));
}

// The lines that the line operations count, before the first empty one.
std::vector<std::string> Lines(SectionFile& doc, const std::string& section) {
  std::vector<std::string> lines;
  const std::uint32_t count = doc.CountSectionLines(section);
  for (std::uint32_t i = 0; i < count; ++i) {
    CountedString line;
    CHECK(doc.ReadSectionLine(section, i, line), std::string(doc.text.View()));
    lines.push_back(line.str());
  }
  CountedString beyond;
  CHECK(!doc.ReadSectionLine(section, count, beyond), std::string(doc.text.View()));
  return lines;
}

// What the document says about the pool's sections and keys, for the sections whose regions
// lie clear of [from, to).
struct Rendering {
  std::vector<std::optional<std::string>> texts, values;
};

Rendering Render(SectionFile& doc, const Region& edited, const std::string& editedSection) {
  Rendering r;
  for (const char* s : kSections) {
    Region t = Locate(doc, s);
    const bool clear =
        s != editedSection && t.header != std::string::npos &&
        (edited.header == std::string::npos || t.end <= edited.header || t.header >= edited.end);
    r.texts.push_back(clear ? doc.ReadSectionTextCopy(s) : std::nullopt);
    for (const char* k : kKeys) {
      r.values.push_back(clear || s == editedSection ? doc.ReadStringCopy(s, k) : std::nullopt);
    }
  }
  return r;
}

// The other sections and, in the edited section, the keys other than `key` read as before.
void CheckRendering(SectionFile& doc, const Rendering& before, const Region& edited,
                    const std::string& section, const std::string* key) {
  const std::string text(doc.text.View());
  std::size_t i = 0, v = 0;
  for (const char* s : kSections) {
    if (before.texts[i].has_value()) {
      // A section that ended the text without a line end gets one when one is appended after
      // it; nothing else about it may change.
      const std::string& old = *before.texts[i];
      std::optional<std::string> now = doc.ReadSectionTextCopy(s);
      CHECK(now == old || (LineBreakAfter(old) == "\r\n" && now == old + "\r\n"), text);
    }
    for (const char* k : kKeys) {
      const bool ours = s == section;
      const bool compare = ours ? (key != nullptr && k != *key) : before.texts[i].has_value();
      if (compare) CHECK(doc.ReadStringCopy(s, k) == before.values[v], text);
      ++v;
    }
    ++i;
  }
  (void)edited;
}

// With VEXOR_FUZZ_TRACE set, each operation and the text it starts from go to stderr, for
// reading a reproducer.
void Trace(int op, const std::string& text) {
  static const bool on = std::getenv("VEXOR_FUZZ_TRACE") != nullptr;
  if (!on) return;
  std::string shown;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (u < 32 || u >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      shown += hex;
    } else {
      shown += c;
    }
  }
  std::fprintf(stderr, "op %d on \"%s\"\n", op, shown.c_str());
}

// What an operation starts from.
struct Step {
  SectionFile& doc;
  Reader& in;
  std::uint8_t op;
  std::string before;  ///< the text before the operation
  bool plain;          ///< the text holds no zero byte, so the checks of exact text apply
  std::uint8_t strip;  ///< the comment stripping the reads use
};

// The value a write of `s.op` stores, as its text reads back; `number` and `bytes` are what
// the numeric and byte writes take.
std::string ValueToWrite(Step& s, std::uint32_t number, std::vector<std::uint8_t>& bytes) {
  std::string value;
  if (s.op == 0) value = s.in.String();
  if (s.op == 4) {
    std::string raw = s.in.Bytes(s.in.Byte() % 33);
    bytes.assign(raw.begin(), raw.end());
    static const char kDigits[] = "0123456789ABCDEF";
    for (std::uint8_t b : bytes) {
      value += kDigits[b >> 4];
      value += kDigits[b & 15];
    }
  }
  if (s.op == 1) {
    vexor::TextBuffer t;
    t.InsertHex32(number);
    value = std::string(t.View());
  }
  if (s.op == 2) value = std::to_string(static_cast<std::int32_t>(number));
  if (s.op == 3) value = std::to_string(number);
  return value;
}

void WriteValueAs(Step& s, const std::string& section, const std::string& key,
                  const std::string& value, std::uint32_t number,
                  const std::vector<std::uint8_t>& bytes) {
  switch (s.op) {
    case 0:
      s.doc.WriteString(section, key, value);
      break;
    case 1:
      s.doc.WriteHex(section, key, number);
      break;
    case 2:
      s.doc.WriteInt(section, key, static_cast<std::int32_t>(number));
      break;
    case 3:
      s.doc.WriteUnsigned(section, key, number);
      break;
    default:
      s.doc.WriteBytes(section, key, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
      break;
  }
}

// The written value reads back by the read that matches its write.
void CheckValueReadsBack(Step& s, const std::string& section, const std::string& key,
                         const std::string& value, std::uint32_t number,
                         const std::vector<std::uint8_t>& bytes, const std::string& after) {
  CHECK(s.doc.ReadStringCopy(section, key) == value, after);
  if (s.op == 1) CHECK(s.doc.ReadHex(section, key) == number, after);
  if (s.op == 2) CHECK(s.doc.ReadInt(section, key) == static_cast<std::int32_t>(number), after);
  if (s.op == 3) CHECK(s.doc.ReadUnsigned(section, key) == number, after);
  if (s.op == 4) {
    std::vector<std::uint8_t> back(bytes.size() + 1, 0xEE);
    CHECK(s.doc.ReadBytes(section, key, back.data(), static_cast<std::uint32_t>(bytes.size())),
          after);
    CHECK(std::equal(bytes.begin(), bytes.end(), back.begin()), after);
  }
}

// Ops 0 to 4: a string, hex, signed, unsigned or bytes value written under a key.
void WriteValue(Step& s) {
  const std::string section = Name(s.in, kSections, std::size(kSections));
  const std::string key = Name(s.in, kKeys, std::size(kKeys));
  const std::uint32_t number = s.in.Number();
  std::vector<std::uint8_t> bytes;
  const std::string value = ValueToWrite(s, number, bytes);
  const bool check = s.plain && GoodName(section) && GoodKey(key) && GoodValue(value);
  const Region region = Locate(s.doc, section);
  const std::optional<std::string> old =
      region.header == std::string::npos ? std::nullopt : s.doc.ReadStringCopy(section, key);
  const Rendering rendering = Render(s.doc, region, section);
  WriteValueAs(s, section, key, value, number, bytes);
  if (!check) return;
  const std::string after(s.doc.text.View());
  if (region.header == std::string::npos) {
    CHECK(after == s.before + LineBreakAfter(s.before) + "[" + section + "]\r\n" + key + "=" +
                       value + (s.op == 4 ? "" : "\r\n"),
          after);
  } else {
    CheckWithin(s.before, after, region.lineEnd, region.end);
    if (old) {
      CheckReplacement(s.before, after, old->size(), value.size());
    } else {
      CheckInsertion(s.before, after, key.size() + 1 + value.size() + 2);
    }
  }
  CheckValueReadsBack(s, section, key, value, number, bytes, after);
  CheckRendering(s.doc, rendering, region, section, &key);
}

// Op 5: a section's whole text written.
void WriteBody(Step& s) {
  const std::string section = Name(s.in, kSections, std::size(kSections));
  const std::string body = s.in.String();
  const bool check = s.plain && GoodName(section) && GoodBody(body);
  const Region region = Locate(s.doc, section);
  const Rendering rendering = Render(s.doc, region, section);
  s.doc.WriteSectionText(section, body);
  if (!check) return;
  const std::string after(s.doc.text.View());
  if (region.header == std::string::npos) {
    CHECK(after == s.before + LineBreakAfter(s.before) + "[" + section + "]\r\n" + body + "\r\n",
          after);
  } else {
    CheckWithin(s.before, after, region.lineEnd, region.end);
  }
  std::optional<std::string> back = s.doc.ReadSectionTextCopy(section);
  CHECK(back.has_value(), after);
  CHECK(back->substr(0, body.size()) == body, after);
  const std::string rest = back->substr(body.size());
  CHECK(rest == "" || rest == "\r\n" || rest == "\r\n\r\n", after);
  CheckRendering(s.doc, rendering, region, section, nullptr);
}

// The lines of a section before an insert at `index` and how many of them must read the same
// after it; the text's growth checked.
void ExpectInsertedLine(const Step& s, const std::string& after, std::uint32_t index,
                        const std::string& line, std::vector<std::string>& expected,
                        std::size_t& compare) {
  const std::vector<std::string> lines = expected;
  if (index <= lines.size()) {
    expected.insert(expected.begin() + index, line);
    compare = expected.size();
  } else {
    // Past the lines the new one follows the section's last line that holds anything:
    // trailing lines of blanks stay after it.
    while (compare > 0 && lines[compare - 1].find_first_not_of(" \t") == std::string::npos)
      --compare;
  }
  const std::size_t added = after.size() - s.before.size();
  CHECK(added == line.size() + 2 || added == line.size() + 4, after);
  CheckInsertion(s.before, after, added);
}

void ExpectReplacedLine(const Step& s, const std::string& after, std::uint32_t index,
                        const std::string& line, std::vector<std::string>& expected) {
  const std::string old = expected[index];
  expected[index] = line;
  // The replaced line may have been the text's last, without a line end: it gets one.
  const long long grown = static_cast<long long>(after.size()) -
                          static_cast<long long>(s.before.size()) +
                          static_cast<long long>(old.size());
  CHECK(grown == static_cast<long long>(line.size()) ||
            grown == static_cast<long long>(line.size()) + 2,
        after);
  CheckReplacement(s.before, after, old.size(), static_cast<std::size_t>(grown));
}

void ExpectDeletedLine(const Step& s, const std::string& after, std::uint32_t index, bool deleted,
                       std::vector<std::string>& expected, std::size_t& compare) {
  if (index < expected.size()) {
    CHECK(deleted, after);
    expected.erase(expected.begin() + index);
    compare = expected.size();
  }
  if (deleted) {
    CHECK(after.size() < s.before.size(), after);
    CheckReplacement(s.before, after, s.before.size() - after.size(), 0);
  } else {
    CHECK(after == s.before, after);
  }
}

// Ops 6 to 8: a line of a section inserted, replaced or deleted by its index.
void EditLine(Step& s) {
  const std::string section = Name(s.in, kSections, std::size(kSections));
  const std::uint32_t index = s.in.Byte() % 8;
  const std::string line = s.op == 8 ? std::string() : s.in.String();
  const bool check = s.plain && GoodName(section) && (s.op == 8 || GoodLine(line));
  const Region region = Locate(s.doc, section);
  const std::vector<std::string> lines =
      region.header == std::string::npos ? std::vector<std::string>() : Lines(s.doc, section);
  const Rendering rendering = Render(s.doc, region, section);
  bool deleted = false;
  if (s.op == 6) s.doc.InsertSectionLine(section, index, line);
  if (s.op == 7) s.doc.ReplaceSectionLine(section, index, line);
  if (s.op == 8) deleted = s.doc.DeleteSectionLine(section, index);
  if (!check) return;
  const std::string after(s.doc.text.View());
  if (region.header == std::string::npos) {
    if (s.op == 8) {
      CHECK(!deleted && after == s.before, after);
    } else {
      CHECK(after == s.before + LineBreakAfter(s.before) + "[" + section + "]\r\n" + line + "\r\n",
            after);
    }
    return;
  }
  CheckWithin(s.before, after, region.lineEnd, region.end);
  std::vector<std::string> expected = lines;
  std::size_t compare = lines.size();
  if (s.op == 7 && index >= lines.size()) {
    // Past the counted lines the walk may still meet an empty line and replace it, or
    // insert: either way the counted lines stay.
  } else if (s.op == 6) {
    ExpectInsertedLine(s, after, index, line, expected, compare);
  } else if (s.op == 7) {
    ExpectReplacedLine(s, after, index, line, expected);
  } else {
    ExpectDeletedLine(s, after, index, deleted, expected, compare);
  }
  std::vector<std::string> now = Lines(s.doc, section);
  CHECK(now.size() >= compare, after);
  now.resize(compare);
  expected.resize(compare);
  CHECK(now == expected, after);
  CheckRendering(s.doc, rendering, region, section, nullptr);
}

// Op 9: a key deleted.
void RemoveKey(Step& s) {
  const std::string section = Name(s.in, kSections, std::size(kSections));
  const std::string key = Name(s.in, kKeys, std::size(kKeys));
  const bool check = s.plain && GoodName(section) && GoodKey(key);
  const Region region = Locate(s.doc, section);
  const std::optional<std::string> old =
      region.header == std::string::npos ? std::nullopt : s.doc.ReadStringCopy(section, key);
  const Rendering rendering = Render(s.doc, region, section);
  const bool deleted = s.doc.DeleteKey(section, key);
  if (!check) return;
  const std::string after(s.doc.text.View());
  CHECK(deleted == old.has_value(), after);
  if (!deleted) {
    CHECK(after == s.before, after);
    return;
  }
  CheckWithin(s.before, after, region.lineEnd, region.end);
  CHECK(after.size() + key.size() + 1 + old->size() <= s.before.size(), after);
  CheckReplacement(s.before, after, s.before.size() - after.size(), 0);
  CheckRendering(s.doc, rendering, region, section, &key);
}

// Op 10: a whole section deleted.
void RemoveSection(Step& s) {
  const std::string section = Name(s.in, kSections, std::size(kSections));
  const bool check = s.plain && GoodName(section);
  const Region region = Locate(s.doc, section);
  const Rendering rendering = Render(s.doc, region, section);
  s.doc.DeleteSection(section);
  if (!check) return;
  const std::string after(s.doc.text.View());
  if (!region.located) {
    CHECK(after == s.before, after);
    return;
  }
  CheckWithin(s.before, after, region.header, region.end);
  CheckRendering(s.doc, rendering, region, section, nullptr);
}

// One read chosen by `what`; reads of the same thing agree with each other.
void ReadOne(Step& s, const std::string& section, const std::string& key, std::uint8_t what) {
  SectionFile& doc = s.doc;
  CountedString small;
  switch (what % 8) {
    case 0: {
      std::optional<std::string> copy = doc.ReadStringCopy(section, key);
      small.assign("untouched");
      const bool found = doc.ReadString(section, key, small);
      CHECK(found == copy.has_value(), s.before);
      if (found) CHECK(small.str() == *copy, s.before);
      break;
    }
    case 1: {
      std::optional<std::string> copy = doc.ReadSectionTextCopy(section);
      CHECK(doc.ReadSectionText(section, nullptr) == copy.has_value(), s.before);
      if (copy) {
        CHECK(doc.ReadSectionText(section, &small), s.before);
        CHECK(small.str() == *copy, s.before);
      }
      break;
    }
    case 2:
      doc.ReadHex(section, key);
      break;
    case 3:
      doc.ReadInt(section, key);
      doc.ReadUnsigned(section, key);
      break;
    case 4: {
      std::uint8_t buffer[16];
      doc.ReadBytes(section, key, buffer, what % 17);
      break;
    }
    case 5: {
      vexor::TextBuffer bin;
      doc.ReadBinBlock(section, bin);
      break;
    }
    case 6: {
      const std::vector<std::string> lines = Lines(doc, section);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::int32_t found = doc.FindSectionLine(section, lines[i]);
        CHECK(found >= 0 && static_cast<std::size_t>(found) <= i, s.before);
      }
      break;
    }
    default:
      CHECK(doc.KeyExists(section, key) == doc.ReadStringCopy(section, key).has_value(), s.before);
      if (s.plain) {
        CHECK(
            doc.SectionExists(section) == (s.before.find("[" + section + "]") != std::string::npos),
            s.before);
      }
      break;
  }
}

// Op 12: a read, with the comment stripping the document had; it changes nothing.
void Read(Step& s) {
  const std::string section = Name(s.in, kSections, std::size(kSections));
  const std::string key = Name(s.in, kKeys, std::size(kKeys));
  const std::uint8_t what = s.in.Byte();
  s.doc.SetStripComments(s.strip);
  ReadOne(s, section, key, what);
  CHECK(s.doc.text.View() == s.before, std::string(s.doc.text.View()));
}

// The operations by opcode; 11 sets the comment stripping instead (RunOne).
void (*const kOperations[])(Step&) = {WriteValue,    WriteValue, WriteValue, WriteValue, WriteValue,
                                      WriteBody,     EditLine,   EditLine,   EditLine,   RemoveKey,
                                      RemoveSection, nullptr,    Read};

void RunOne(SectionFile& doc, Reader& in) {
  const std::uint8_t op = in.Byte() % std::size(kOperations);
  Step step{doc, in, op, std::string(doc.text.View()), false, doc.stripComments};
  Trace(op, step.before);
  step.plain = step.before.find('\0') == std::string::npos;
  if (op == 11) {
    doc.SetStripComments(in.Byte() & 1);
    return;
  }
  doc.SetStripComments(0);
  kOperations[op](step);
  doc.SetStripComments(step.strip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  const std::size_t length = in.Byte() | static_cast<std::size_t>(in.Byte()) << 8;
  SectionFile doc;
  doc.text.InsertString(in.Bytes(length));
  doc.text.MoveToStart();
  try {
    for (int ops = 0; ops < 64 && !in.Done(); ++ops)
      RunOne(doc, in);
  } catch (const vexor::FatalError&) {
    // A fatal error is a defined outcome: a line over 4096 characters, a number out of range.
  }
  return 0;
}
