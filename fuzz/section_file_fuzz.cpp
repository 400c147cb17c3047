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
    CountedString line(8192);
    CHECK(doc.ReadSectionLine(section, i, line), std::string(doc.text.View()));
    lines.push_back(line.str());
  }
  CountedString beyond(8192);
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

void RunOne(SectionFile& doc, Reader& in) {
  const std::uint8_t op = in.Byte() % 13;
  const std::string before(doc.text.View());
  Trace(op, before);
  const bool plain = before.find('\0') == std::string::npos;
  const std::uint8_t strip = doc.stripComments;
  doc.SetStripComments(0);

  switch (op) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: {
      const std::string section = Name(in, kSections, std::size(kSections));
      const std::string key = Name(in, kKeys, std::size(kKeys));
      std::string value;
      const std::uint32_t number = in.Number();
      std::vector<std::uint8_t> bytes;
      if (op == 0) value = in.String();
      if (op == 4) {
        std::string raw = in.Bytes(in.Byte() % 33);
        bytes.assign(raw.begin(), raw.end());
        static const char kDigits[] = "0123456789ABCDEF";
        for (std::uint8_t b : bytes) {
          value += kDigits[b >> 4];
          value += kDigits[b & 15];
        }
      }
      if (op == 1) {
        vexor::TextBuffer t;
        t.InsertHex32(number);
        value = std::string(t.View());
      }
      if (op == 2) value = std::to_string(static_cast<std::int32_t>(number));
      if (op == 3) value = std::to_string(number);
      const bool check = plain && GoodName(section) && GoodKey(key) && GoodValue(value);
      const Region region = Locate(doc, section);
      const std::optional<std::string> old =
          region.header == std::string::npos ? std::nullopt : doc.ReadStringCopy(section, key);
      const Rendering rendering = Render(doc, region, section);
      switch (op) {
        case 0:
          doc.WriteString(section, key, value);
          break;
        case 1:
          doc.WriteHex(section, key, number);
          break;
        case 2:
          doc.WriteInt(section, key, static_cast<std::int32_t>(number));
          break;
        case 3:
          doc.WriteUnsigned(section, key, number);
          break;
        default:
          doc.WriteBytes(section, key, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
          break;
      }
      if (!check) break;
      const std::string after(doc.text.View());
      if (region.header == std::string::npos) {
        CHECK(after == before + LineBreakAfter(before) + "[" + section + "]\r\n" + key + "=" +
                           value + (op == 4 ? "" : "\r\n"),
              after);
      } else {
        CheckWithin(before, after, region.lineEnd, region.end);
        if (old) {
          CheckReplacement(before, after, old->size(), value.size());
        } else {
          CheckInsertion(before, after, key.size() + 1 + value.size() + 2);
        }
      }
      CHECK(doc.ReadStringCopy(section, key) == value, after);
      if (op == 1) CHECK(doc.ReadHex(section, key) == number, after);
      if (op == 2) CHECK(doc.ReadInt(section, key) == static_cast<std::int32_t>(number), after);
      if (op == 3) CHECK(doc.ReadUnsigned(section, key) == number, after);
      if (op == 4) {
        std::vector<std::uint8_t> back(bytes.size() + 1, 0xEE);
        CHECK(doc.ReadBytes(section, key, back.data(), static_cast<std::uint32_t>(bytes.size())),
              after);
        CHECK(std::equal(bytes.begin(), bytes.end(), back.begin()), after);
      }
      CheckRendering(doc, rendering, region, section, &key);
      break;
    }
    case 5: {
      const std::string section = Name(in, kSections, std::size(kSections));
      const std::string body = in.String();
      const bool check = plain && GoodName(section) && GoodBody(body);
      const Region region = Locate(doc, section);
      const Rendering rendering = Render(doc, region, section);
      doc.WriteSectionText(section, body);
      if (!check) break;
      const std::string after(doc.text.View());
      if (region.header == std::string::npos) {
        CHECK(after == before + LineBreakAfter(before) + "[" + section + "]\r\n" + body + "\r\n",
              after);
      } else {
        CheckWithin(before, after, region.lineEnd, region.end);
      }
      std::optional<std::string> back = doc.ReadSectionTextCopy(section);
      CHECK(back.has_value(), after);
      CHECK(back->substr(0, body.size()) == body, after);
      const std::string rest = back->substr(body.size());
      CHECK(rest == "" || rest == "\r\n" || rest == "\r\n\r\n", after);
      CheckRendering(doc, rendering, region, section, nullptr);
      break;
    }
    case 6:
    case 7:
    case 8: {
      const std::string section = Name(in, kSections, std::size(kSections));
      const std::uint32_t index = in.Byte() % 8;
      const std::string line = op == 8 ? std::string() : in.String();
      const bool check = plain && GoodName(section) && (op == 8 || GoodLine(line));
      const Region region = Locate(doc, section);
      const std::vector<std::string> lines =
          region.header == std::string::npos ? std::vector<std::string>() : Lines(doc, section);
      const Rendering rendering = Render(doc, region, section);
      bool deleted = false;
      if (op == 6) doc.InsertSectionLine(section, index, line);
      if (op == 7) doc.ReplaceSectionLine(section, index, line);
      if (op == 8) deleted = doc.DeleteSectionLine(section, index);
      if (!check) break;
      const std::string after(doc.text.View());
      if (region.header == std::string::npos) {
        if (op == 8) {
          CHECK(!deleted && after == before, after);
        } else {
          CHECK(after == before + LineBreakAfter(before) + "[" + section + "]\r\n" + line + "\r\n",
                after);
        }
        break;
      }
      CheckWithin(before, after, region.lineEnd, region.end);
      std::vector<std::string> expected = lines;
      std::size_t compare = lines.size();
      if (op == 7 && index >= lines.size()) {
        // Past the counted lines the walk may still meet an empty line and replace it, or
        // insert: either way the counted lines stay.
      } else if (op == 6) {
        if (index <= lines.size()) {
          expected.insert(expected.begin() + index, line);
          compare = expected.size();
        } else {
          // Past the lines the new one follows the section's last line that holds anything:
          // trailing lines of blanks stay after it.
          while (compare > 0 && lines[compare - 1].find_first_not_of(" \t") == std::string::npos)
            --compare;
        }
        const std::size_t added = after.size() - before.size();
        CHECK(added == line.size() + 2 || added == line.size() + 4, after);
        CheckInsertion(before, after, added);
      } else if (op == 7) {
        expected[index] = line;
        // The replaced line may have been the text's last, without a line end: it gets one.
        const long long grown = static_cast<long long>(after.size()) -
                                static_cast<long long>(before.size()) +
                                static_cast<long long>(lines[index].size());
        CHECK(grown == static_cast<long long>(line.size()) ||
                  grown == static_cast<long long>(line.size()) + 2,
              after);
        CheckReplacement(before, after, lines[index].size(), static_cast<std::size_t>(grown));
      } else {
        if (index < lines.size()) {
          CHECK(deleted, after);
          expected.erase(expected.begin() + index);
          compare = expected.size();
        }
        if (deleted) {
          CHECK(after.size() < before.size(), after);
          CheckReplacement(before, after, before.size() - after.size(), 0);
        } else {
          CHECK(after == before, after);
        }
      }
      std::vector<std::string> now = Lines(doc, section);
      CHECK(now.size() >= compare, after);
      now.resize(compare);
      expected.resize(compare);
      CHECK(now == expected, after);
      CheckRendering(doc, rendering, region, section, nullptr);
      break;
    }
    case 9: {
      const std::string section = Name(in, kSections, std::size(kSections));
      const std::string key = Name(in, kKeys, std::size(kKeys));
      const bool check = plain && GoodName(section) && GoodKey(key);
      const Region region = Locate(doc, section);
      const std::optional<std::string> old =
          region.header == std::string::npos ? std::nullopt : doc.ReadStringCopy(section, key);
      const Rendering rendering = Render(doc, region, section);
      const bool deleted = doc.DeleteKey(section, key);
      if (!check) break;
      const std::string after(doc.text.View());
      CHECK(deleted == old.has_value(), after);
      if (!deleted) {
        CHECK(after == before, after);
        break;
      }
      CheckWithin(before, after, region.lineEnd, region.end);
      CHECK(after.size() + key.size() + 1 + old->size() <= before.size(), after);
      CheckReplacement(before, after, before.size() - after.size(), 0);
      CheckRendering(doc, rendering, region, section, &key);
      break;
    }
    case 10: {
      const std::string section = Name(in, kSections, std::size(kSections));
      const bool check = plain && GoodName(section);
      const Region region = Locate(doc, section);
      const Rendering rendering = Render(doc, region, section);
      doc.DeleteSection(section);
      if (!check) break;
      const std::string after(doc.text.View());
      if (!region.located) {
        CHECK(after == before, after);
        break;
      }
      CheckWithin(before, after, region.header, region.end);
      CheckRendering(doc, rendering, region, section, nullptr);
      break;
    }
    case 11:
      doc.SetStripComments(in.Byte() & 1);
      return;
    default: {
      // Reads: they agree with each other and change nothing.
      const std::string section = Name(in, kSections, std::size(kSections));
      const std::string key = Name(in, kKeys, std::size(kKeys));
      const std::uint8_t what = in.Byte();
      doc.SetStripComments(strip);
      CountedString small(what % 64);
      switch (what % 8) {
        case 0: {
          std::optional<std::string> copy = doc.ReadStringCopy(section, key);
          if (!copy || copy->size() <= small.capacity()) {
            small.assign("untouched");
            const bool found = doc.ReadString(section, key, small);
            CHECK(found == copy.has_value(), before);
            if (found) CHECK(small.str() == *copy, before);
          }
          break;
        }
        case 1: {
          std::optional<std::string> copy = doc.ReadSectionTextCopy(section);
          CHECK(doc.ReadSectionText(section, nullptr) == copy.has_value(), before);
          if (copy && copy->size() <= small.capacity()) {
            CHECK(doc.ReadSectionText(section, &small), before);
            CHECK(small.str() == *copy, before);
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
            CHECK(found >= 0 && static_cast<std::size_t>(found) <= i, before);
          }
          break;
        }
        default:
          CHECK(doc.KeyExists(section, key) == doc.ReadStringCopy(section, key).has_value(),
                before);
          if (plain) {
            CHECK(doc.SectionExists(section) ==
                      (before.find("[" + section + "]") != std::string::npos),
                  before);
          }
          break;
      }
      CHECK(doc.text.View() == before, std::string(doc.text.View()));
      break;
    }
  }
  doc.SetStripComments(strip);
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
