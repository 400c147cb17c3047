/*
 * Checks how a text of [name] headers is split into sections and how their bodies are read back,
 * using small in-memory documents. A header at a line start ends the body before it, unless a text
 * or bin block wraps that body; then the end tag does. Lookups leave state behind in the document,
 * namely the cursor and the fields that LocateSection fills, and several tests look at it
 * directly.
 */
#include "support/section_file.h"
#include "kit/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace vexor {
namespace {

using kit::Doc;

using namespace std::string_literals;

struct TextCase {
  const char* name;
  std::string content;
  const char* section;
  // nullopt means the section is missing or cannot be read as text; an empty string means it was
  // found with nothing in it.
  std::optional<std::string> expected;
};

TEST(SectionFileTest, ReadSectionTextCopy) {
  // A header is found even inside a line but ends a body only at a line start: for x, the [x] in
  // the comment matches first, so the body starts on the following line and stops at the real [x].
  // A zero byte stops both searches, so a runs to the end of the text and b is not found.
  const TextCase cases[] = {
      {"plain body keeps blank lines and both line ends", "[a]\r\nline1\r\n\r\n[b]\r\nx\r\n", "a",
       "line1\r\n\r\n"},
      {"comments and text after the header belong to the body",
       "[a] trailing\r\n; note\r\nx\r\n[b]", "a", "; note\r\nx\r\n"},
      {"a [ inside a line does not end the body", "[a]\r\nx [y]\r\n  [z]\r\n[b]\r\n", "a",
       "x [y]\r\n  [z]\r\n"},
      {"header first met in a comment of another section",
       "[s]\r\n; see [x] here\r\nbody\r\n[x]\r\nreal\r\n", "x", "body\r\n"},
      {"last section without a line end", "[a]\r\nx\r\n[b]\r\ny", "b", "y"},
      {"last section ending with its line end", "[a]\r\nx\r\n[b]\r\ny\r\n", "b", "y\r\n"},
      {"header at the very end", "[a]\r\nx\r\n[b]", "b", ""},
      {"empty section", "[a]\r\n[b]\r\nx\r\n", "a", ""},
      {"lone LF line ends", "[a]\nx\n[b]\ny\n", "a", "x\n"},
      {"lone CR line ends: a header after a lone CR ends the body", "[a]\rx\r[b]\ry\r", "a", "x\r"},
      {"lone CR line ends: the next section's body", "[a]\rx\r[b]\ry\r", "b", "y\r"},
      {"headers compare with case", "[A]\r\nx\r\n", "a", std::nullopt},
      {"missing section", "[a]\r\nx\r\n", "b", std::nullopt},
      {"text block drops the line break before its end tag",
       "[a]\r\n<text>\r\nx\r\ny\r\n</text>\r\n[b]\r\n", "a", "x\r\ny"},
      {"text block tags without case", "[a]\r\n<TeXt> ignored\r\nx\r\n</TEXT>\r\n", "a", "x"},
      {"text block after a lone LF", "[a]\n<text>\nx\n</text>\n", "a", "x"},
      {"text block after a lone CR", "[a]\r\n<text>\r\nx\r</text>", "a", "x"},
      {"text block without a line break before the tag", "[a]\r\n<text>\r\nx</text>", "a", "x"},
      {"text block may hold [ lines", "[a]\r\n<text>\r\n[inner]\r\n</text>\r\n[b]\r\n", "a",
       "[inner]"},
      {"empty text block", "[a]\r\n<text>\r\n</text>\r\n[b]\r\n", "a", ""},
      {"text block without its end tag", "[a]\r\n<text>\r\nx\r\n[b]\r\n", "a", std::nullopt},
      {"end tag searched beyond the section", "[a]\r\n<text>\r\nx\r\n[b]\r\n</text>\r\n", "a",
       "x\r\n[b]"},
      {"bin block is not text", "[a]\r\n<bin>41</bin>\r\n", "a", std::nullopt},
      {"a zero byte ends the body search", "[a]\r\nx\0\r\n[b]\r\ny"s, "a", "x\0\r\n[b]\r\ny"s},
      {"a zero byte hides later headers", "[a]\r\nx\0\r\n[b]\r\ny"s, "b", std::nullopt},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = Doc(c.content);
    EXPECT_EQ(doc->ReadSectionTextCopy(c.section), c.expected);

    CountedString dest;
    // The old value shows whether a failed read writes: it must survive a nullopt row, while an
    // empty section replaces it with an empty string.
    dest.assign("untouched");
    EXPECT_EQ(doc->ReadSectionText(c.section, &dest), c.expected.has_value());
    EXPECT_EQ(dest.str(), c.expected.value_or("untouched"));
  }
}

// Existence asks only for the header, so t exists although its block has no end tag and
// LocateSection fails. The zero byte hides v, and S differs from s by case.
TEST(SectionFileTest, SectionExistsEvenWhenUnreadable) {
  auto doc = Doc("[s]\r\n; [x]\r\n[t]\r\n<text>\r\nno end\r\n[u]\0[v]\r\n"s);
  EXPECT_TRUE(doc->SectionExists("x"));
  EXPECT_TRUE(doc->SectionExists("t"));
  EXPECT_EQ(doc->LocateSection("t"), kNotFound);
  EXPECT_TRUE(doc->SectionExists("u"));
  EXPECT_FALSE(doc->SectionExists("v"));
  EXPECT_FALSE(doc->SectionExists("S"));
}

TEST(SectionFileTest, FindSectionPutsCursorOnFirstNonBlank) {
  auto doc = Doc("[a] note\r\n\r\n  \tx=1\r\n[b]\r\n");
  ASSERT_TRUE(doc->FindSection("a"));
  EXPECT_EQ(doc->text.Position(), 15u);
  EXPECT_EQ(doc->text.PeekChar(), static_cast<std::uint32_t>('x'));

  auto last = Doc("[a]\r\n  \r\n");
  ASSERT_TRUE(last->FindSection("a"));
  EXPECT_TRUE(last->text.AtEnd());

  // A failed search also moves the cursor to the end, so only the return value tells a missing
  // section from a blank one.
  EXPECT_FALSE(doc->FindSection("c"));
  EXPECT_TRUE(doc->text.AtEnd());
}

std::string Location(SectionFile& file, std::string_view section) {
  // The fields describe this section only after a successful call, so locate first and read them
  // afterwards.
  if (file.LocateSection(section) == kNotFound) return "not found";
  auto pos = [](std::uint32_t p) { return p == kNotFound ? "-1"s : std::to_string(p); };
  return "flags=" + std::to_string(file.flags) + " header=" + pos(file.headerPos) +
         " body=" + pos(file.bodyStart) + ".." + pos(file.bodyEnd) +
         " next=" + pos(file.nextHeaderPos);
}

TEST(SectionFileTest, LocateSectionFields) {
  auto doc = Doc("[a]\r\nplain\r\n[e]\r\n[t]\r\n<text>\r\nx\r\n</text>\r\n[b]\r\n<bin>41</bin>");
  EXPECT_EQ(Location(*doc, "a"), "flags=0 header=0 body=5..12 next=12");
  EXPECT_EQ(Location(*doc, "e"), "flags=0 header=12 body=17..17 next=17");
  EXPECT_EQ(Location(*doc, "t"), "flags=2 header=17 body=30..31 next=42");
  // The end is inclusive for a bin block: its digits stand at 52 and 53. For the text block above
  // it is exclusive, x being at 30 and the end 31.
  EXPECT_EQ(Location(*doc, "b"), "flags=1 header=42 body=52..53 next=-1");
  EXPECT_EQ(Location(*doc, "missing"), "not found");
  EXPECT_EQ(doc->flags, 0u);  // cleared by every call
}

struct BinCase {
  const char* name;
  std::string content;
  bool ok;
  std::string bytes;
};

TEST(SectionFileTest, ReadBinBlock) {
  const BinCase cases[] = {
      {"pairs across lines", "<bin>4869\r\n0D 0a</bin>", true, "\x48\x69\x0D\x0A"},
      {"zero bytes decoded", "<bin>4D 5A 00 01</bin>", true, "\x4D\x5A\x00\x01"s},
      {"tags without case, blanks around", "<BIN>\t41 \r\n</Bin>", true, "A"},
      {"a pair right before the end tag", "<bin>4142</bin>", true, "AB"},
      {"a lone digit before the end tag is ignored", "<bin>48 4</bin>", true, "H"},
      {"a lone character before the end tag is ignored", "<bin>48;</bin>", true, "H"},
      {"empty block", "<bin></bin>", true, ""},
      {"blank inside a pair", "<bin>4 8</bin>", false, ""},
      {"not a hex digit", "<bin>4x</bin>", false, ""},
      {"bytes before a failure stay", "<bin>41 42 zz 43</bin>", false, "AB"},
      {"missing end tag", "<bin>41\r\n[b]\r\n", false, "stale"},
      {"a zero byte hides the end tag", "<bin>41\0 42</bin>"s, false, "stale"},
      {"plain section", "41\r\n", false, "stale"},
      {"empty section", "[b]\r\n", false, "stale"},
  };
  for (const BinCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = Doc("[s]\r\n; x\r\n[a]\r\n" + c.content);
    TextBuffer dest;
    // Without a complete bin block the old content stays. Once one is located the content is
    // replaced, and a bad pair leaves what was decoded before it, as AB from "41 42 zz 43".
    dest.InsertString("stale");
    EXPECT_EQ(doc->ReadBinBlock("a", dest), c.ok);
    EXPECT_EQ(dest.View(), c.bytes);
  }
}

TEST(SectionFileTest, NextHeaderIsSearchedAfterTheBlock) {
  auto doc = Doc("[a]\r\n<text>\r\n[x]\r\n</text>\r\nafter\r\n[b]\r\nb\r\n");
  ASSERT_NE(doc->LocateSection("a"), kNotFound);
  // The [x] inside the block is passed over, since the search resumes after the end tag; the
  // cursor is left on the header found.
  EXPECT_EQ(doc->nextHeaderPos, doc->text.View().find("[b]"));
  EXPECT_EQ(doc->text.Position(), doc->nextHeaderPos);
}

// Reading is no edit: the text's labels, indexed once, stay indexed over any number of reads
// (an edit would start the index again, and a script of N sections read N times would cost N^2).
TEST(SectionFileTest, ReadsLeaveTheTextUnedited) {
  auto doc =
      Doc("[a]\r\nk=v\r\n[t]\r\n<text>\r\nx\r\n</text>\r\n[b]\r\n<bin>\r\n4D 5A\r\n</bin>\r\n");
  // Clear, Trim and even TextPtr raise the revision, so an equal value at the end shows that no
  // read used them on the text.
  const std::uint64_t revision = doc->text.Revision();
  TextBuffer bytes;
  CountedString value;
  EXPECT_TRUE(doc->SectionExists("a"));
  EXPECT_EQ(doc->ReadSectionTextCopy("t"), "x");
  EXPECT_TRUE(doc->ReadBinBlock("b", bytes));
  EXPECT_TRUE(doc->ReadString("a", "k", value));
  EXPECT_EQ(doc->CountSectionLines("a"), 1u);
  EXPECT_EQ(doc->text.Revision(), revision);
}

TEST(SectionFileTest, LongTextsAndNamesAreRead) {
  // The body outgrows the 4094 characters a TextBuffer starts with, and the name looked up below
  // is longer than the whole text of 10007 bytes.
  const std::string body(10000, 'b');
  auto doc = Doc("[a]\r\n" + body + "\r\n");
  CountedString text;
  EXPECT_TRUE(doc->ReadSectionText("a", &text));
  EXPECT_EQ(text.str(), body + "\r\n");
  EXPECT_FALSE(doc->SectionExists(std::string(100000, 'n')));
}

}  // namespace
}  // namespace vexor
