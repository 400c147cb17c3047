#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/test_support.h"
#include "support/host.h"
#include "support/section_file.h"

namespace vexor {
namespace {

// Real files in a temporary directory, reached as the program reaches them.
vexor::SystemHost system;

using kit::Doc;
using kit::FatalName;
using kit::TempDir;

using namespace std::string_literals;

// An expected value of nullopt means the key is not found, while "" means it is there with nothing
// after its "=". The two must stay apart, since ReadString returns false for the first and true
// for the second.
struct StringCase {
  const char* name;
  std::string content;
  const char* section;
  const char* key;
  bool strip;
  std::optional<std::string> expected;
};

TEST(SectionFileEntriesTest, ReadString) {
  const StringCase cases[] = {
      {"trimmed key, value kept whole", "[a]\r\n k = v \r\n", "a", "k", false, " v "},
      {"comment stripped and trimmed", "[a]\r\n k = v ; note\r\n", "a", "k", true, "v"},
      {"no comment: no trimming", "[a]\r\nk= v \r\n", "a", "k", true, " v "},
      {"stripping off keeps the comment", "[a]\r\nk=v;c\r\n", "a", "k", false, "v;c"},
      {"keys compare with case", "[a]\r\nK=v\r\n", "a", "k", false, std::nullopt},
      {"first = splits", "[a]\r\nk=x=y\r\n", "a", "k", false, "x=y"},
      {"empty value", "[a]\r\nk=\r\nz=1\r\n", "a", "k", false, ""},
      {"lines without = and blank lines passed over", "[a]\r\n\r\nplain line\r\n\t  \r\n   k=2\r\n",
       "a", "k", false, "2"},
      {"a ; line is just another key", "[a]\r\n;k=1\r\nk=2\r\n", "a", "k", false, "2"},
      {"search ends at the next header", "[a]\r\nx=1\r\n[b]\r\nk=2\r\n", "a", "k", false,
       std::nullopt},
      {"search ends at the end", "[a]\r\nk=last", "a", "k", false, "last"},
      {"missing section", "[a]\r\nk=1\r\n", "b", "k", false, std::nullopt},
      {"lone LF lines", "[a]\nx=1\nk=2\n", "a", "k", false, "2"},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = Doc(c.content);
    doc->SetStripComments(c.strip ? 1 : 0);
    EXPECT_EQ(doc->ReadStringCopy(c.section, c.key), c.expected);
    CountedString dest;
    dest.assign("untouched");
    EXPECT_EQ(doc->ReadString(c.section, c.key, dest), c.expected.has_value());
    EXPECT_EQ(dest.str(), c.expected.value_or("untouched"));
    EXPECT_EQ(doc->KeyExists(c.section, c.key), c.expected.has_value());
  }
}

TEST(SectionFileEntriesTest, FindKeyLeavesCursorAfterEquals) {
  auto doc = Doc("[a]\r\n  k = v\r\n");
  ASSERT_TRUE(doc->FindSection("a"));
  ASSERT_TRUE(doc->FindKey("k"));
  EXPECT_EQ(doc->text.NewLineRest(), " v");
  // A line of any length is searched whole, and a key after it is found.
  auto longLine = Doc("[a]\r\n" + std::string(409700, 'x') + "\r\nk=v\r\n");
  EXPECT_TRUE(longLine->KeyExists("a", "k"));
  EXPECT_EQ(longLine->ReadStringCopy("a", "k"), "v");
}

enum class Reader { kHex, kInt, kUnsigned };

// The expected value is 64 bits wide so that one table can hold both -2147483648 from ReadInt and
// 4294967295 from ReadUnsigned.
struct NumberCase {
  const char* value;
  Reader reader;
  std::int64_t expected;
};

// Malformed numbers give 0 and are not errors. "12 abc" ends at the blank and gives 12, while
// "12abc" meets a character that is neither digit nor separator and gives 0. "0x10" fails the same
// way at "x", and "-5" gives 0 in ReadUnsigned because a sign is accepted for ReadInt alone. "7;c"
// gives 7 without comment stripping, as ";" is itself a separator.
TEST(SectionFileEntriesTest, ReadNumbers) {
  const NumberCase cases[] = {
      {"-12", Reader::kInt, -12},
      {"+12", Reader::kInt, 0},
      {"12abc", Reader::kInt, 0},
      {"12 abc", Reader::kInt, 12},
      {" ,:_ 42", Reader::kInt, 42},
      {"1_000", Reader::kInt, 1000},
      {"7;c", Reader::kInt, 7},
      {"-", Reader::kInt, 0},
      {"", Reader::kInt, 0},
      {"2147483647", Reader::kInt, 2147483647},
      {"-2147483648", Reader::kInt, -2147483648LL},
      {"-5", Reader::kUnsigned, 0},
      {"4294967295", Reader::kUnsigned, 4294967295LL},
      {"1F", Reader::kHex, 0x1F},
      {"1_2345", Reader::kHex, 0x12345},
      {"dead_BEEF", Reader::kHex, 0xDEADBEEFLL},
      {"0x10", Reader::kHex, 0},
      {"G1", Reader::kHex, 0},
      {"12", Reader::kHex, 0x12},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.value);
    auto doc = Doc("[a]\r\nk=" + std::string(c.value) + "\r\n");
    std::int64_t got = 0;
    switch (c.reader) {
      case Reader::kHex:
        got = doc->ReadHex("a", "k");
        break;
      case Reader::kInt:
        got = doc->ReadInt("a", "k");
        break;
      case Reader::kUnsigned:
        got = doc->ReadUnsigned("a", "k");
        break;
    }
    EXPECT_EQ(got, c.expected);
  }
  // A missing key or section reads as 0 too, so a caller that must tell it from a stored 0 has to
  // ask KeyExists.
  auto doc = Doc("[a]\r\nk=12\r\n");
  EXPECT_EQ(doc->ReadInt("a", "missing"), 0);
  EXPECT_EQ(doc->ReadHex("b", "k"), 0u);
}

// Each range case is one past its limit: 2147483648 for a positive int, 2147483649 after a "-",
// and 4294967296 for the unsigned readers, which "1_0000_0000" is in hex. The limit is checked
// after each digit, so the 64-bit sum is stopped long before it could wrap round.
TEST(SectionFileEntriesTest, ReadNumberFatalErrors) {
  struct FatalCase {
    const char* value;
    Reader reader;
    const char* error;
  };
  // The literal "\xA0" "5" is in two pieces because a hex escape takes as many hex digits as
  // follow it, and "\xA05" would be a single escape too large for a char. That byte is rejected
  // while leading separators are skipped, the one in "12\xC3\xA9" after two good digits.
  const FatalCase cases[] = {
      {"2147483648", Reader::kInt, "Value out of range"},
      {"-2147483649", Reader::kInt, "Value out of range"},
      {"4294967296", Reader::kUnsigned, "Value out of range"},
      {"1_0000_0000", Reader::kHex, "Value out of range"},
      {"12\xC3\xA9", Reader::kInt, "Illegal character"},
      {"\xA0"
       "5",
       Reader::kUnsigned, "Illegal character"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.value);
    auto doc = Doc("[a]\r\nk=" + std::string(c.value) + "\r\n");
    EXPECT_EQ(FatalName([&] {
                if (c.reader == Reader::kHex) doc->ReadHex("a", "k");
                if (c.reader == Reader::kInt) doc->ReadInt("a", "k");
                if (c.reader == Reader::kUnsigned) doc->ReadUnsigned("a", "k");
              }),
              c.error);
  }
}

// The count is tested before the next character is looked at, so "4869zz" with count 1 succeeds
// and count 0 accepts "zz". A line end means success with fewer bytes than asked for, and the
// caller is not told how many. The end of the text without a line end means failure, even after
// whole pairs.
TEST(SectionFileEntriesTest, ReadBytes) {
  struct BytesCase {
    const char* name;
    std::string content;
    std::uint32_t count;
    bool ok;
    std::string bytes;
  };
  const BytesCase cases[] = {
      {"pairs with tabs and spaces", "[a]\r\nk= 48\t69 0d\r\n", 8, true, "\x48\x69\x0D"},
      {"stops once count bytes are stored", "[a]\r\nk=4869zz\r\n", 1, true, "\x48"},
      {"count 0", "[a]\r\nk=zz\r\n", 0, true, ""},
      {"empty value", "[a]\r\nk=\r\n", 4, true, ""},
      {"a lone digit fails", "[a]\r\nk=48 6\r\n", 4, false, "\x48"},
      {"a comment fails", "[a]\r\nk=48 ;c\r\n", 4, false, "\x48"},
      {"the text's end is a zero byte", "[a]\r\nk=48", 4, false, "\x48"},
      {"missing key", "[a]\r\nx=48\r\n", 4, false, ""},
  };
  for (const BytesCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = Doc(c.content);
    // Zeroed so that the check of the byte after the expected ones can work. The longest expected
    // result is three bytes, so that index stays inside the buffer.
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(doc->ReadBytes("a", "k", buffer, c.count), c.ok);
    // Compared for failing cases as well: in "48 6" the 0x48 is already stored when the lone digit
    // fails, so a false return does not mean an untouched buffer.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), c.bytes.size()), c.bytes);
    EXPECT_EQ(buffer[c.bytes.size()], 0) << "stored one byte too many";
  }
}

TEST(SectionFileEntriesTest, StripComment) {
  const std::pair<std::string, std::string> cases[] = {
      {" v ; c", "v"}, {"\tv\t;", "v"}, {" v ", " v "}, {";all", ""}, {"a;b;c", "a"}};
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    std::string s = in;
    SectionFile::StripComment(s);
    EXPECT_EQ(s, out);
    CountedString counted;
    counted.assign(in);
    SectionFile::StripComment(counted);
    EXPECT_EQ(counted.str(), out);
  }
}

struct EditCase {
  const char* name;
  std::string before;
  std::function<void(SectionFile&)> edit;
  std::string after;
};

// The edit runs inside the trace scope, so an expectation within the edit function itself, such as
// the result of DeleteKey, is also reported with the name of its case.
void CheckEdits(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = Doc(c.before);
    c.edit(*doc);
    EXPECT_EQ(doc->text.View(), c.after);
  }
}

// A new key is placed by walking back from where the section ends over blank lines. In
// "[a]\r\nx=1\r\n\r\n[b]\r\n" the search stops at offset 12, the blank line at 10 is passed, and
// the line at 5 holds text, so the entry goes in at 10. If the last line has no line end, the
// entry is put after a new CR LF and gets none itself.
TEST(SectionFileEntriesTest, Writers) {
  // 0x00 and 0x0C are below 0x10 and need the "0" that WriteBytes puts in front. Without it the
  // pairs would shift and ReadBytes could not split them again.
  const std::uint8_t bytes[] = {0x00, 0xAB, 0x0C};
  CheckEdits({
      {"missing section, file without a final line break", "[a]\r\nx=1",
       [](SectionFile& f) { f.WriteString("s", "k", "v"); }, "[a]\r\nx=1\r\n[s]\r\nk=v\r\n"},
      {"existing key: the value after = is replaced", "[a]\r\n k = old\r\n[b]\r\n",
       [](SectionFile& f) { f.WriteString("a", "k", "new"); }, "[a]\r\n k =new\r\n[b]\r\n"},
      {"existing key on the last line", "[a]\r\nk=old",
       [](SectionFile& f) { f.WriteString("a", "k", "new"); }, "[a]\r\nk=new"},
      {"new key goes before the blank lines", "[a]\r\nx=1\r\n\r\n[b]\r\n",
       [](SectionFile& f) { f.WriteString("a", "k", "v"); }, "[a]\r\nx=1\r\nk=v\r\n\r\n[b]\r\n"},
      {"new key in an empty section", "[a]\r\n[b]\r\n",
       [](SectionFile& f) { f.WriteString("a", "k", "v"); }, "[a]\r\nk=v\r\n[b]\r\n"},
      {"new key at the end of the text", "[a]\r\nx=1\r\n",
       [](SectionFile& f) { f.WriteString("a", "k", "v"); }, "[a]\r\nx=1\r\nk=v\r\n"},
      // A new entry takes a line of its own; the lines before it keep every byte.
      {"the previous value keeps its trailing blanks", "[k]\r\nx=1  \r\n",
       [](SectionFile& f) { f.WriteString("k", "y", "2"); }, "[k]\r\nx=1  \r\ny=2\r\n"},
      {"trailing blanks before blank lines and the next header", "[k]\r\nx=1 \t\r\n \r\n\r\n[b]",
       [](SectionFile& f) { f.WriteInt("k", "y", -2); }, "[k]\r\nx=1 \t\r\ny=-2\r\n \r\n\r\n[b]"},
      {"a blank-only last line is stepped over", "[k]\r\nx=1 \r\n  ",
       [](SectionFile& f) { f.WriteHex("k", "y", 0xAB); }, "[k]\r\nx=1 \r\ny=AB\r\n  "},
      {"a last line without a line end keeps its blanks", "[k]\r\nx=1  ",
       [](SectionFile& f) { f.WriteUnsigned("k", "y", 7); }, "[k]\r\nx=1  \r\ny=7"},
      {"the header line's own text stays", "[k] note \r\n\r\n[b]\r\n",
       [](SectionFile& f) { f.WriteString("k", "y", "v"); }, "[k] note \r\ny=v\r\n\r\n[b]\r\n"},
      {"an LF line keeps its line end", "[k]\nx=1 \n[b]\n",
       [](SectionFile& f) { f.WriteString("k", "y", "v"); }, "[k]\nx=1 \ny=v\r\n[b]\n"},
      {"before an indented header line, where the entries end", "[k]\r\nx=1 \r\n  [z]\r\n",
       [](SectionFile& f) { f.WriteString("k", "y", "v"); }, "[k]\r\nx=1 \r\ny=v\r\n  [z]\r\n"},
      {"hex of 1F", "[a]\r\n", [](SectionFile& f) { f.WriteHex("a", "k", 0x1F); },
       "[a]\r\nk=1F\r\n"},
      {"hex of five digits", "", [](SectionFile& f) { f.WriteHex("s", "k", 0x12345); },
       "[s]\r\nk=1_2345\r\n"},
      {"hex of 0", "", [](SectionFile& f) { f.WriteHex("s", "k", 0); }, "[s]\r\nk=0\r\n"},
      // A new section starts on a line of its own and adds no blank line to the one before.
      {"a new section after a final line break", "[a]\r\nx=1\r\n",
       [](SectionFile& f) { f.WriteString("s", "k", "v"); }, "[a]\r\nx=1\r\n[s]\r\nk=v\r\n"},
      {"a new section after a lone CR", "[a]\rx=1\r",
       [](SectionFile& f) { f.WriteString("s", "k", "v"); }, "[a]\rx=1\r[s]\r\nk=v\r\n"},
      {"bytes, two digits each", "[a]\r\nk=x\r\n",
       [&](SectionFile& f) { f.WriteBytes("a", "k", bytes, 3); }, "[a]\r\nk=00AB0C\r\n"},
      {"bytes to a new section end without a line break", "",
       [&](SectionFile& f) { f.WriteBytes("s", "k", bytes, 3); }, "[s]\r\nk=00AB0C"},
      {"no bytes", "[a]\r\nk=x\r\n", [&](SectionFile& f) { f.WriteBytes("a", "k", bytes, 0); },
       "[a]\r\nk=\r\n"},
      {"signed", "[a]\r\nk=1\r\n", [](SectionFile& f) { f.WriteInt("a", "k", -5); },
       "[a]\r\nk=-5\r\n"},
      {"unsigned", "[a]\r\nk=1\r\n", [](SectionFile& f) { f.WriteUnsigned("a", "k", 4294967295u); },
       "[a]\r\nk=4294967295\r\n"},
  });
}

// The first round adds the three keys and the later rounds replace their values, so both ways
// through WriteEntry are used. Hex values of more than four digits are written with "_", as in
// "1_2345", and read back because ParseNumber skips it.
TEST(SectionFileEntriesTest, WrittenNumbersReadBack) {
  auto doc = Doc("[a]\r\n");
  for (std::uint32_t v : {0u, 0x1Fu, 0xFFFFu, 0x10000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(v);
    doc->WriteHex("a", "h", v);
    EXPECT_EQ(doc->ReadHex("a", "h"), v);
    doc->WriteUnsigned("a", "u", v);
    EXPECT_EQ(doc->ReadUnsigned("a", "u"), v);
    // The cast turns the two largest values negative: 0xFFFFFFFF is written as -1 and 0xDEADBEEF
    // as -559038737, which the reader accepts under its separate limit for negative numbers.
    doc->WriteInt("a", "i", static_cast<std::int32_t>(v));
    EXPECT_EQ(doc->ReadInt("a", "i"), static_cast<std::int32_t>(v));
  }
}

// The four new entries each go after the last line of [k] that holds text and before its blank
// line. The two blanks that end the value of x therefore stay part of it, and the body of [m]
// stays byte for byte the same.
TEST(SectionFileEntriesTest, NewEntriesReadBackAndLeaveTheOthersAlone) {
  auto doc = Doc("[k]\r\nx=1  \r\n\r\n[m]\r\nz= 3 \r\n");
  doc->WriteString("k", "s", "two  ");
  doc->WriteHex("k", "h", 0x12345);
  doc->WriteInt("k", "i", -7);
  doc->WriteUnsigned("k", "u", 8);
  EXPECT_EQ(doc->ReadStringCopy("k", "x"), "1  ");
  EXPECT_EQ(doc->ReadStringCopy("k", "s"), "two  ");
  EXPECT_EQ(doc->ReadHex("k", "h"), 0x12345u);
  EXPECT_EQ(doc->ReadInt("k", "i"), -7);
  EXPECT_EQ(doc->ReadUnsigned("k", "u"), 8u);
  EXPECT_EQ(doc->ReadStringCopy("m", "z"), " 3 ");
  EXPECT_EQ(doc->ReadSectionTextCopy("m"), "z= 3 \r\n");
}

// WriteSectionText adds line ends after the body, depending on what follows. Before another header
// it adds two, so "new" is followed by one blank line and "new\r\n" by two; at the end of the text
// it adds one. Reading the body back returns these line ends as well, so the text is not the same
// as what was passed in.
TEST(SectionFileEntriesTest, SectionEdits) {
  CheckEdits({
      {"delete key", "[a]\r\nx=1\r\nk=2\r\ny=3\r\n",
       [](SectionFile& f) { EXPECT_TRUE(f.DeleteKey("a", "k")); }, "[a]\r\nx=1\r\ny=3\r\n"},
      {"delete missing key", "[a]\r\nx=1\r\n",
       [](SectionFile& f) { EXPECT_FALSE(f.DeleteKey("a", "k")); }, "[a]\r\nx=1\r\n"},
      {"delete first section", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n",
       [](SectionFile& f) { f.DeleteSection("a"); }, "[b]\r\ny=2\r\n"},
      // Only the section's own bytes go: the blank line is the end of a's body and stays, and
      // the other sections keep their blanks.
      {"delete last section", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2",
       [](SectionFile& f) { f.DeleteSection("b"); }, "[a]\r\nx=1\r\n\r\n"},
      {"the other sections keep their blanks", "\r\n[a]\r\nx=1\r\n[b]\r\ny=2  ",
       [](SectionFile& f) { f.DeleteSection("a"); }, "\r\n[b]\r\ny=2  "},
      {"a header quoted in a line: the line before it ends", "[a]\r\n; see [b]\r\nx=1",
       [](SectionFile& f) { f.DeleteSection("b"); }, "[a]\r\n; see \r\n"},
      {"delete missing section", "[a]\r\n", [](SectionFile& f) { f.DeleteSection("b"); },
       "[a]\r\n"},
      {"replace a body", "[a]\r\nold\r\n[b]\r\n",
       [](SectionFile& f) { f.WriteSectionText("a", "new"); }, "[a]\r\nnew\r\n\r\n[b]\r\n"},
      {"replace the last body", "[x]\r\n[a]\r\nold",
       [](SectionFile& f) { f.WriteSectionText("a", "new"); }, "[x]\r\n[a]\r\nnew\r\n"},
      {"replace an empty body", "[a]\r\n[b]\r\n",
       [](SectionFile& f) { f.WriteSectionText("a", "new"); }, "[a]\r\nnew\r\n\r\n[b]\r\n"},
      {"a text block is replaced with its tags", "[a]\r\n<text>\r\nx\r\n</text>\r\n[b]\r\n",
       [](SectionFile& f) { f.WriteSectionText("a", "new\r\n"); }, "[a]\r\nnew\r\n\r\n\r\n[b]\r\n"},
      {"a bin block is replaced with its tags", "[a]\r\n<bin>41</bin>",
       [](SectionFile& f) { f.WriteSectionText("a", "new"); }, "[a]\r\nnew\r\n"},
      {"replace the body of a header that ends the text", "[x]\r\n[a]",
       [](SectionFile& f) { f.WriteSectionText("a", "new"); }, "[x]\r\n[a]\r\nnew\r\n"},
      // An appended [a] would never be found behind the first one.
      {"a text block without its end tag is replaced as a plain body",
       "[a]\r\n<text>\r\nx\r\n[b]\r\ny\r\n",
       [](SectionFile& f) {
         f.WriteSectionText("a", "new");
         EXPECT_EQ(f.ReadSectionTextCopy("a"), "new\r\n\r\n");
       },
       "[a]\r\nnew\r\n\r\n[b]\r\ny\r\n"},
      {"a bin block without its end tag, last in the text", "[a]\r\n<bin>41",
       [](SectionFile& f) { f.WriteSectionText("a", "new"); }, "[a]\r\nnew\r\n"},
      {"a body beginning with LF after a header line ended by a lone CR", "[a]\rold\r[b]\r",
       [](SectionFile& f) {
         // The next header is at offset 8 and the header line of [a] ends at 4 with a lone CR. A
         // LF is added there first, which moves the next header to 9. The stored position has to
         // move with it, or the replaced range would stop one byte short and leave the old CR
         // behind.
         f.WriteSectionText("a", "\nx");
         EXPECT_EQ(f.ReadSectionTextCopy("a"), "\nx\r\n\r\n");
       },
       "[a]\r\n\nx\r\n\r\n[b]\r"},
      {"append a new section", "[a]\r\nx", [](SectionFile& f) { f.WriteSectionText("s", "new"); },
       "[a]\r\nx\r\n[s]\r\nnew\r\n"},
  });
  // The replaced range starts right after the header line, so the old tags go with the old content
  // and the section then reads as a plain body.
  auto doc = Doc("[a]\r\n<text>\r\nx\r\n</text>\r\n[b]\r\n");
  doc->WriteSectionText("a", "y");
  EXPECT_EQ(doc->ReadSectionTextCopy("a"), "y\r\n\r\n");
  EXPECT_EQ(doc->flags, 0u);
}

// A section whose lines end at an empty line, followed by another section.
const char kLines[] = "[a]\r\none\r\ntwo\r\n\r\n[b]\r\nz\r\n";

TEST(SectionFileEntriesTest, ReadingLines) {
  auto doc = Doc(kLines);
  EXPECT_EQ(doc->CountSectionLines("a"), 2u);
  EXPECT_EQ(doc->CountSectionLines("b"), 1u);
  EXPECT_EQ(doc->CountSectionLines("c"), 0u);

  CountedString line;
  const std::pair<std::uint32_t, const char*> reads[] = {{0, "one"}, {1, "two"}, {2, nullptr}};
  for (const auto& [index, expected] : reads) {
    SCOPED_TRACE(index);
    line.assign("untouched");
    EXPECT_EQ(doc->ReadSectionLine("a", index, line), expected != nullptr);
    EXPECT_EQ(line.str(), expected != nullptr ? expected : "untouched");
  }
  EXPECT_FALSE(doc->ReadSectionLine("c", 0, line));

  EXPECT_EQ(doc->FindSectionLine("a", "TWO"), 1);
  EXPECT_EQ(doc->FindSectionLine("a", "tw"), -1);
  EXPECT_EQ(doc->FindSectionLine("a", "z"), -1);
  EXPECT_EQ(doc->FindSectionLine("b", "Z"), 0);
  EXPECT_EQ(doc->FindSectionLine("c", "z"), -1);

  auto empty = Doc("[a]\r\n[b]\r\nx\r\n");
  EXPECT_EQ(empty->CountSectionLines("a"), 0u);
  auto last = Doc("[a]\r\nx\r\ny");
  EXPECT_EQ(last->CountSectionLines("a"), 2u);

  // A line of blanks ends the lines as an empty one does, so the count does not depend on
  // whether such a line stands first (where the search for the first line passes over it).
  auto blanks = Doc("[a]\r\none\r\n \t\r\ntwo\r\n");
  EXPECT_EQ(blanks->CountSectionLines("a"), 1u);
  EXPECT_EQ(blanks->FindSectionLine("a", "two"), -1);
  EXPECT_TRUE(blanks->DeleteSectionLine("a", 0));
  EXPECT_EQ(blanks->text.View(), "[a]\r\n \t\r\ntwo\r\n");
  EXPECT_EQ(blanks->CountSectionLines("a"), 1u);
  EXPECT_EQ(blanks->FindSectionLine("a", "two"), 0);
}

// Lines are whole lines, whatever the first one's indentation: the walk neither keeps that
// column (which split lines and took shorter ones for empty ones) nor judges a line by the
// character there (which took a header for a line of the section before it).
TEST(SectionFileEntriesTest, LinesAfterAnIndentedFirstLine) {
  const char kIndented[] = "[a]\r\n   one\r\ntw\r\nthree\r\n[b]\r\nz\r\n";
  auto doc = Doc(kIndented);
  EXPECT_EQ(doc->CountSectionLines("a"), 3u);
  CountedString line;
  EXPECT_TRUE(doc->ReadSectionLine("a", 0, line));
  EXPECT_EQ(line.str(), "   one");
  EXPECT_TRUE(doc->ReadSectionLine("a", 2, line));
  EXPECT_EQ(line.str(), "three");
  EXPECT_EQ(doc->FindSectionLine("a", "   ONE"), 0);
  EXPECT_EQ(doc->FindSectionLine("a", "Three"), 2);
  CheckEdits({
      {"insert before a longer line", kIndented,
       [](SectionFile& f) { f.InsertSectionLine("a", 2, "new"); },
       "[a]\r\n   one\r\ntw\r\nnew\r\nthree\r\n[b]\r\nz\r\n"},
      {"insert first, before the indentation", kIndented,
       [](SectionFile& f) { f.InsertSectionLine("a", 0, "new"); },
       "[a]\r\nnew\r\n   one\r\ntw\r\nthree\r\n[b]\r\nz\r\n"},
      {"replace a whole line", kIndented, [](SectionFile& f) { f.ReplaceSectionLine("a", 2, "3"); },
       "[a]\r\n   one\r\ntw\r\n3\r\n[b]\r\nz\r\n"},
      {"replace the indented line", kIndented,
       [](SectionFile& f) { f.ReplaceSectionLine("a", 0, "1"); },
       "[a]\r\n1\r\ntw\r\nthree\r\n[b]\r\nz\r\n"},
      {"the next header is no line to delete", "[a]\r\n  x\r\n[b]\r\ny\r\n",
       [](SectionFile& f) { EXPECT_FALSE(f.DeleteSectionLine("a", 1)); },
       "[a]\r\n  x\r\n[b]\r\ny\r\n"},
  });
}

// Edits count empty lines while reads stop at them, so index 2 is the empty line and can be
// deleted, and index 3 is the header of [b], which cannot. Inserting at 3 takes three full steps
// and lands after the empty line. Inserting at 9 runs out of lines, goes back over the blanks and
// lands right after "two". ReplaceSectionLine hands a missing index on to the insert.
TEST(SectionFileEntriesTest, EditingLines) {
  CheckEdits({
      {"delete a line", kLines, [](SectionFile& f) { EXPECT_TRUE(f.DeleteSectionLine("a", 1)); },
       "[a]\r\none\r\n\r\n[b]\r\nz\r\n"},
      {"the empty line can be deleted", kLines,
       [](SectionFile& f) { EXPECT_TRUE(f.DeleteSectionLine("a", 2)); },
       "[a]\r\none\r\ntwo\r\n[b]\r\nz\r\n"},
      {"no line to delete", kLines,
       [](SectionFile& f) { EXPECT_FALSE(f.DeleteSectionLine("a", 3)); }, kLines},
      {"insert first", kLines, [](SectionFile& f) { f.InsertSectionLine("a", 0, "new"); },
       "[a]\r\nnew\r\none\r\ntwo\r\n\r\n[b]\r\nz\r\n"},
      {"insert after the last line", kLines,
       [](SectionFile& f) { f.InsertSectionLine("a", 2, "new"); },
       "[a]\r\none\r\ntwo\r\nnew\r\n\r\n[b]\r\nz\r\n"},
      {"insert beyond the lines", kLines,
       [](SectionFile& f) { f.InsertSectionLine("a", 9, "new"); },
       "[a]\r\none\r\ntwo\r\nnew\r\n\r\n[b]\r\nz\r\n"},
      {"insert at the index of the empty line: after it", kLines,
       [](SectionFile& f) { f.InsertSectionLine("a", 3, "new"); },
       "[a]\r\none\r\ntwo\r\n\r\nnew\r\n[b]\r\nz\r\n"},
      {"insert into an empty section", "[a]\r\n[b]\r\n",
       [](SectionFile& f) { f.InsertSectionLine("a", 5, "new"); }, "[a]\r\nnew\r\n[b]\r\n"},
      {"insert into a missing section", "[a]\r\nx\r\n",
       [](SectionFile& f) { f.InsertSectionLine("s", 0, "new"); }, "[a]\r\nx\r\n[s]\r\nnew\r\n"},
      {"replace a line", kLines, [](SectionFile& f) { f.ReplaceSectionLine("a", 1, "TWO"); },
       "[a]\r\none\r\nTWO\r\n\r\n[b]\r\nz\r\n"},
      {"replace the last line of the text", "[a]\r\nx",
       [](SectionFile& f) { f.ReplaceSectionLine("a", 0, "y"); }, "[a]\r\ny\r\n"},
      {"insert after the last line of a text without a final line break", "[a]\r\nx",
       [](SectionFile& f) { f.InsertSectionLine("a", 1, "new"); }, "[a]\r\nx\r\nnew\r\n"},
      {"insert beyond the lines of a text without a final line break", "[a]\r\nx",
       [](SectionFile& f) { f.InsertSectionLine("a", 9, "new"); }, "[a]\r\nx\r\nnew\r\n"},
      {"insert into a section whose header ends the text", "[a]",
       [](SectionFile& f) { f.InsertSectionLine("a", 0, "new"); }, "[a]\r\nnew\r\n"},
      {"replace a missing line after a last line without a line break", "[a]\r\nx",
       [](SectionFile& f) { f.ReplaceSectionLine("a", 1, "y"); }, "[a]\r\nx\r\ny\r\n"},
      {"replace a missing line inserts", kLines,
       [](SectionFile& f) { f.ReplaceSectionLine("a", 9, "new"); },
       "[a]\r\none\r\ntwo\r\nnew\r\n\r\n[b]\r\nz\r\n"},
  });
}

// The document starts empty, so the first write to each section also creates it. WriteBytes comes
// after other entries of the same section and so gets a line end; as the first entry of a new
// section it would have none.
TEST(SectionFileEntriesTest, RoundTripThroughAFile) {
  const std::uint8_t bytes[] = {0xDE, 0xAD, 0x00, 0x01};
  SectionFile doc;
  doc.WriteString("names", "greeting", "hello world ; a comment");
  doc.WriteHex("numbers", "mask", 0xBEEF0);
  doc.WriteInt("numbers", "delta", -42);
  doc.WriteUnsigned("numbers", "count", 7);
  doc.WriteBytes("numbers", "raw", bytes, 4);
  // The bracketed line inside the text block must not be taken for a section header, or the block
  // would be cut short there when it is read back.
  doc.WriteSectionText("notes", "<text>\r\n[not a header]\r\nend\r\n</text>");
  doc.WriteSectionText("blob", "<bin>48 69</bin>");
  doc.InsertSectionLine("list", 0, "first");
  // Index 1 is the place right after "first", which the call before has put in; with the two calls
  // swapped the order of the lines would be reversed.
  doc.InsertSectionLine("list", 1, "second");

  TempDir dir;
  const std::string path = dir.Path("saved.ini");
  doc.SaveAs(system, path);
  SectionFile loaded(system, path);

  EXPECT_EQ(loaded.text.View(), doc.text.View());
  EXPECT_EQ(loaded.ReadStringCopy("names", "greeting"), "hello world ; a comment");
  // Stripping is a setting of the object that reads and changes nothing in the text: the same
  // entry gives its whole value before this call and "hello world" after it.
  loaded.SetStripComments(1);
  EXPECT_EQ(loaded.ReadStringCopy("names", "greeting"), "hello world");
  EXPECT_EQ(loaded.ReadHex("numbers", "mask"), 0xBEEF0u);
  EXPECT_EQ(loaded.ReadInt("numbers", "delta"), -42);
  EXPECT_EQ(loaded.ReadUnsigned("numbers", "count"), 7u);
  std::uint8_t back[4] = {};
  EXPECT_TRUE(loaded.ReadBytes("numbers", "raw", back, 4));
  // The strings are built from pointer pairs because the third byte is zero, and a string made
  // from a plain char pointer would end there.
  EXPECT_EQ(std::string(back, back + 4), std::string(bytes, bytes + 4));
  EXPECT_EQ(loaded.ReadSectionTextCopy("notes"), "[not a header]\r\nend");
  TextBuffer blob;
  EXPECT_TRUE(loaded.ReadBinBlock("blob", blob));
  EXPECT_EQ(blob.View(), "Hi");
  EXPECT_EQ(loaded.CountSectionLines("list"), 2u);
  EXPECT_EQ(loaded.FindSectionLine("list", "SECOND"), 1);
}

}  // namespace
}  // namespace vexor
