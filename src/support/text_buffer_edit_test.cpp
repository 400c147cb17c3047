/*
 * Exercises the editing operations of TextBuffer: file loading, overwriting, trimming, case
 * changes, selections, backward searches and moves by line. A test usually builds a buffer with
 * Text from a string and a cursor position, runs one operation, then checks the text together with
 * the cursor, because where the cursor ends up is part of each operation's contract. Tables of
 * cases run through one loop, with SCOPED_TRACE naming the failing row. Tests that need files take
 * them from a fixture's temporary directory, and expected fatal errors are caught by name through
 * FatalName.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/test_support.h"
#include "support/fatal.h"
#include "support/host.h"
#include "support/text_buffer.h"

namespace vexor {
namespace {

// Real files in a temporary directory, reached as the program reaches them.
vexor::SystemHost system;

using kit::FatalName;
using kit::Text;

using namespace std::string_literals;

// googletest builds a new fixture for each test, so every test has its own directory object and a
// file name such as "f" can be used in several tests.
class TextBufferFileTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name, std::string_view content) {
    return dir_.File(name, content);
  }
  // No test here creates a file of this name, so opening the path fails.
  std::string Missing() const { return dir_.Path("missing"); }

 private:
  kit::TempDir dir_;
};

TEST_F(TextBufferFileTest, InsertFile) {
  TextBuffer text = Text("[]", 1);
  // The s suffix keeps the NUL inside the literal, so three bytes are inserted at 1 and the cursor
  // ends at 1 + 3 = 4.
  text.InsertFile(system, File("f", "a\0b"s));
  EXPECT_EQ(text.View(), "[a\0b]"s);
  EXPECT_EQ(text.Position(), 4u);
  EXPECT_EQ(FatalName([&] { text.InsertFile(system, Missing()); }), "File open failure");
  // The failed open must come before any change to the text, so the earlier result is still whole.
  EXPECT_EQ(text.View(), "[a\0b]"s);
}

TEST_F(TextBufferFileTest, LoadFile) {
  TextBuffer text = Text("old text", 5);
  text.LoadFile(system, File("small", "new"));
  EXPECT_EQ(text.View(), "new");
  // NewString stops at the first NUL, so this also shows that a NUL follows "new" and nothing of
  // the longer "old text" shows through.
  EXPECT_EQ(text.NewString(), "new");
  EXPECT_EQ(text.Position(), 0u);
  EXPECT_EQ(text.Capacity(), 4094u);

  TextBuffer grown;
  // Creating from an empty file leaves a capacity of 0, which forces the ten-byte load to grow the
  // storage. The insertion rule would have given 0 + 2 * 10 = 20.
  grown.CreateFromFile(system, File("empty", ""));
  grown.LoadFile(system, File("ten", "0123456789"));
  EXPECT_EQ(grown.View(), "0123456789");
  EXPECT_EQ(grown.Capacity(), 14u);  // file size + 4, not the insertion growth
  EXPECT_EQ(FatalName([&] { grown.LoadFile(system, Missing()); }), "File open failure");
  EXPECT_EQ(grown.View(), "0123456789");
}

TEST(TextBufferEditTest, ReadWordLeavesTheCursorOnEitherClosingQuote) {
  TextBuffer text = Text("  \"a b\" c");
  EXPECT_EQ(text.ReadWord(), "a b");
  // The closing quote stands at 6. ReadWordInto steps past a closing double quote, to 7 for this
  // same text, so the two readers can't be swapped freely.
  EXPECT_EQ(text.Position(), 6u);
  EXPECT_EQ(text.ReadWord(), " c");  // the closing quote opens the next word
  EXPECT_EQ(text.ReadWord(), std::nullopt);

  TextBuffer single = Text("'x' y");
  EXPECT_EQ(single.ReadWord(), "x");
  EXPECT_EQ(single.Position(), 2u);

  // Leading delimiters are skipped, here the comma and the blank. The cursor then rests on the "-"
  // that ended the word, and the next read skips it in turn.
  TextBuffer plain = Text(", ab-cd");
  EXPECT_EQ(plain.ReadWord(), "ab");
  EXPECT_EQ(plain.Position(), 4u);
  EXPECT_EQ(plain.ReadWord(), "cd");

  TextBuffer empty = Text("\"\"");
  // An empty quoted word gives the same result as no word at all, yet the cursor has moved on to
  // the closing quote.
  EXPECT_EQ(empty.ReadWord(), std::nullopt);
  EXPECT_EQ(empty.Position(), 1u);
}

TEST(TextBufferEditTest, Overwrite) {
  // Overwriting replaces characters from the cursor on and appends what doesn't fit. For "abcd" at
  // 2, "xyz" covers "cd" and adds "z", so the length becomes 5 and the cursor stands behind the
  // last character written.
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t cursor;
    std::string s;
    std::string expected;
    std::uint32_t cursorAfter;
  };
  const Case cases[] = {
      {"within the text", "abcd", 0, "xy", "xycd", 2},
      {"past the end", "abcd", 2, "xyz", "abxyz", 5},
      {"from the end", "ab", 2, "cd", "abcd", 4},
      {"empty string", "ab", 1, "", "ab", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBuffer text = Text(c.text, c.cursor);
    text.Overwrite(c.s);
    EXPECT_EQ(text.View(), c.expected);
    // Compared as well as View because it depends on the NUL after the text, which has to move
    // when the text gets longer.
    EXPECT_EQ(text.NewString(), c.expected);
    EXPECT_EQ(text.Position(), c.cursorAfter);
  }
}

// Growth here adds twice the length of the string, not twice the length needed as insertion does.
// Insertion's rule would give 2 + 2 * 4 = 10 for the four characters of "axyz".
TEST_F(TextBufferFileTest, OverwriteGrowsByTwiceTheString) {
  TextBuffer text;
  text.CreateFromFile(system, File("f", "ab"));
  text.MoveTo(1);
  text.Overwrite("xyz");
  EXPECT_EQ(text.View(), "axyz");
  EXPECT_EQ(text.Capacity(), 2u + 2 * 3);
}

TEST(TextBufferEditTest, OverwriteAtAndOverwriteChar) {
  TextBuffer text = Text("abcd", 3);
  // A position past the end is clamped to the length, 4, so the "!" is appended without a gap.
  text.OverwriteAt(10, "!");
  EXPECT_EQ(text.View(), "abcd!");
  text.OverwriteAt(1, "B");
  EXPECT_EQ(text.View(), "aBcd!");
  // The cursor follows the written text, 1 + 1 = 2, wherever it stood before.
  EXPECT_EQ(text.Position(), 2u);

  // A run longer than the rest of the text extends it: "abc" at 2 with n = 3 replaces the "c" and
  // adds two more, giving length 5. With n = 0 neither text nor cursor changes.
  struct Case {
    std::string text;
    std::uint32_t cursor, n;
    std::string expected;
    std::uint32_t cursorAfter;
  };
  const Case cases[] = {
      {"abcdef", 2, 2, "abxxef", 4},
      {"abc", 2, 3, "abxxx", 5},
      {"abc", 3, 2, "abcxx", 5},
      {"abc", 1, 0, "abc", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.cursor) + " " + std::to_string(c.n));
    TextBuffer chars = Text(c.text, c.cursor);
    chars.OverwriteChar('x', c.n);
    EXPECT_EQ(chars.View(), c.expected);
    EXPECT_EQ(chars.Position(), c.cursorAfter);
  }
}

TEST(TextBufferEditTest, TrimStartKeepsBlanksOnlyText) {
  TextBuffer text = Text("  \tab  ", 5);
  text.TrimStart();
  EXPECT_EQ(text.View(), "ab  ");
  // The cursor goes to 0 and doesn't stay with its character, which would have put it at 5 - 3 =
  // 2.
  EXPECT_EQ(text.Position(), 0u);

  // Text made only of blanks is left as it is, though the cursor is still reset. Trim differs and
  // empties such text.
  TextBuffer blanks = Text(" \r\n ", 2);
  blanks.TrimStart();
  EXPECT_EQ(blanks.View(), " \r\n ");
  EXPECT_EQ(blanks.Position(), 0u);
  blanks.Trim();
  EXPECT_EQ(blanks.View(), "");
}

TEST(TextBufferEditTest, DropTail) {
  TextBuffer text = Text("abcdef", 5);
  text.DropTail(3);
  EXPECT_EQ(text.View(), "abc");
  EXPECT_EQ(text.NewString(), "abc");
  // The cursor stood at 5, beyond the new length, and is pulled back to it. A cursor still inside
  // the text stays put, as the next call shows.
  EXPECT_EQ(text.Position(), 3u);
  text.MoveTo(1);
  text.DropTail(1);
  EXPECT_EQ(text.Position(), 1u);
  // A count above the length empties the text; a plain unsigned subtraction would wrap instead.
  text.DropTail(100);
  EXPECT_EQ(text.View(), "");
  EXPECT_EQ(text.Position(), 0u);
}

TEST(TextBufferEditTest, CaseChanges) {
  TextBuffer text = Text("ab\xE4-cd-EF", 1);
  // The count includes characters that have no case: from 1, four characters are "b", 0xE4, "-"
  // and "c", so the "d" at 5 stays lower case. The byte 0xE4 isn't an ASCII letter and is left
  // alone.
  text.UpperCase(4);
  EXPECT_EQ(text.View(), "aB\xE4-Cd-EF");
  EXPECT_EQ(text.Position(), 1u);
  text.MoveTo(6);
  text.LowerCase(100);
  EXPECT_EQ(text.View(), "aB\xE4-Cd-ef");
  text.MoveToStart();
  // A count of 0 means nothing, not the whole text: the "B" at 1 stays.
  text.LowerCase(0);
  EXPECT_EQ(text.View(), "aB\xE4-Cd-ef");
}

TEST(TextBufferEditTest, Select) {
  // The start is clamped to the length, and an end before the start becomes the start, so {5, 2}
  // selects nothing at 5. The cursor is placed at the end of the selection.
  struct Case {
    std::uint32_t start, end, selectionStart, cursor;
  };
  const Case cases[] = {{2, 5, 2, 5}, {5, 2, 5, 5}, {20, 30, 10, 10}, {3, 30, 3, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
    TextBuffer text = Text("0123456789");
    EXPECT_EQ(text.SelectionStart(), kNotFound);
    text.Select(c.start, c.end);
    EXPECT_EQ(text.SelectionStart(), c.selectionStart);
    EXPECT_EQ(text.Position(), c.cursor);
  }
}

TEST(TextBufferEditTest, SelectionOperations) {
  TextBuffer text = Text("0123456789");
  CountedString dest;
  dest.assign("kept");
  // Without a selection the copy leaves the destination untouched instead of emptying it, and
  // replacing or deleting changes nothing.
  text.CopySelectionTo(dest);  // no selection: nothing
  EXPECT_EQ(dest.view(), "kept");
  text.ReplaceSelection("XY");
  text.DeleteSelection();
  EXPECT_EQ(text.View(), "0123456789");

  text.Select(2, 5);
  text.CopySelectionTo(dest);
  EXPECT_EQ(dest.view(), "234");
  // The end is exclusive, so 2 to 5 covers "234". Copying keeps the selection, which the
  // replacement below relies on.
  EXPECT_EQ(text.SelectionStart(), 2u);

  text.ReplaceSelection("XY");
  EXPECT_EQ(text.View(), "01XY56789");
  // The cursor lands behind the new text, 2 + 2 = 4. The selection is dropped because its old
  // bounds no longer describe the text.
  EXPECT_EQ(text.Position(), 4u);
  EXPECT_EQ(text.SelectionStart(), kNotFound);
  text.ReplaceSelection("again");  // the selection was dropped
  EXPECT_EQ(text.View(), "01XY56789");

  text.Select(0, 2);
  text.DeleteSelection();
  EXPECT_EQ(text.View(), "XY56789");
  EXPECT_EQ(text.Position(), 0u);
  EXPECT_EQ(text.SelectionStart(), kNotFound);

  TextBuffer other = Text("--");
  text.Select(2, 7);
  text.ReplaceSelectionWithBuffer(other);
  EXPECT_EQ(text.View(), "XY--");
  EXPECT_EQ(text.Position(), 4u);
}

TEST(TextBufferEditTest, ReplaceSelectionFromItsOwnText) {
  TextBuffer text = Text("abcdef");
  text.Select(0, 2);
  // The argument points into the buffer's own storage. Deleting "ab" first would shift the text to
  // "cdef", and offset 3 would then read "f" and a NUL, so the characters must be saved before the
  // deletion.
  text.ReplaceSelection(text.View().substr(3, 2));
  EXPECT_EQ(text.View(), "decdef");
}

TEST(TextBufferEditTest, FindBack) {
  // A match normally has to end at or before the cursor. The search without case is looser near
  // the end: in "xAB" at 2 only one character follows, fewer than the needle has, and the match
  // from 1 to 3 counts. In "ABxxx" at 1 four follow, so the match at 0, which would reach past the
  // cursor, doesn't.
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t cursor;
    std::string needle;
    bool noCase;
    std::uint32_t result;
    std::uint32_t cursorAfter;
  };
  const Case cases[] = {
      {"ends at the cursor", "ab ab", 2, "ab", false, 0, 0},
      {"too few characters before the cursor", "ab ab", 1, "ab", false, kNotFound, 0},
      {"nearest one", "ab ab", 5, "ab", false, 3, 3},
      {"case matters", "AB ab", 2, "ab", false, kNotFound, 0},
      {"empty needle", "ab", 2, "", false, kNotFound, 0},
      {"a NUL matches exactly", "a\0b"s, 3, "\0b"s, false, 1, 1},
      {"without case", "xAB ab", 3, "ab", true, 1, 1},
      {"without case, reaching past the cursor near the end", "xAB", 2, "ab", true, 1, 1},
      {"without case, plain when enough follows", "ABxxx", 1, "ab", true, kNotFound, 0},
      {"without case, a NUL never matches", "a\0b"s, 3, "\0b"s, true, kNotFound, 0},
      {"without case, longer than the text", "ab", 2, "abc", true, kNotFound, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBuffer text = Text(c.text, c.cursor);
    EXPECT_EQ(c.noCase ? text.FindBackNoCase(c.needle) : text.FindBack(c.needle), c.result);
    // A failed backward search leaves the cursor at 0, whereas the forward Find leaves it at the
    // end.
    EXPECT_EQ(text.Position(), c.cursorAfter);
  }
}

TEST(TextBufferEditTest, CompareNoCase) {
  // Case is ignored only to decide whether two characters are equal; the order comes from the
  // codes as they stand. "[" and "{" differ by the same 32 as a letter's two cases but stay
  // distinct. Bytes compare unsigned, so 0xE9 is above "e", and a NUL ends the comparison, so
  // "ab\0x" equals "AB".
  struct Case {
    std::string a, b;
    int expected;
  };
  const Case cases[] = {
      {"abc", "ABC", 0}, {"abc", "abd", -1},  {"ab", "abc", -1},
      {"abc", "ab", 1},  {"", "", 0},         {"a", "B", 1},  // codes as they stand: 'a' > 'B'
      {"[", "{", -1},    {"ab\0x"s, "AB", 0}, {"\xE9", "e", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(Text(c.a).CompareNoCase(Text(c.b)), c.expected);
  }
}

TEST(TextBufferEditTest, BackwardSkips) {
  // Both scans look at the character under the cursor first, then go left. A stop at 0 returns 0,
  // while running out of text returns kNotFound with the cursor also at 0, so only the result
  // tells them apart.
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t cursor;
    bool toChars;
    CharSet set;
    std::uint32_t result;
    std::uint32_t cursorAfter;
  };
  const Case cases[] = {
      {"over blanks", "ab  ", 3, false, kBlanks, 1, 1},
      {"at the end the NUL is looked at first", "ab  ", 4, false, kBlanks, 4, 4},
      {"blanks down to 0", "   x", 2, false, kBlanks, kNotFound, 0},
      {"to a blank", "a bc", 3, true, kBlanks, 1, 1},
      {"on a member", "a bc", 1, true, kBlanks, 1, 1},
      {"no member", "abc", 2, true, kBlanks, kNotFound, 0},
      {"bytes above 127 are in no set", "<\xBC", 1, true, CharSet{'<'}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBuffer text = Text(c.text, c.cursor);
    EXPECT_EQ(c.toChars ? text.SkipToCharsBack(c.set) : text.SkipCharsBack(c.set), c.result);
    EXPECT_EQ(text.Position(), c.cursorAfter);
  }
}

TEST(TextBufferEditTest, Words) {
  TextBuffer text = Text("ab cde\tf", 4);
  CountedString word;
  // The result is where the copied part starts: 3 for the whole word, 4 for the rest from the
  // cursor. Neither call moves the cursor.
  EXPECT_EQ(text.CopyWordTo(&word), 3u);
  EXPECT_EQ(word.view(), "cde");
  EXPECT_EQ(text.CopyWordRestTo(&word), 4u);
  EXPECT_EQ(word.view(), "de");
  EXPECT_EQ(text.Position(), 4u);
  EXPECT_EQ(text.WordStart(), 3u);
  EXPECT_EQ(text.WordEnd(), 6u);

  text.MoveTo(6);  // on the tab
  word.assign("kept");
  // On a blank there is no word to copy, and the destination keeps its old content, unlike with
  // ReadWordInto, which empties it on failure.
  EXPECT_EQ(text.CopyWordTo(&word), kNotFound);
  EXPECT_EQ(text.CopyWordRestTo(&word), kNotFound);
  EXPECT_EQ(word.view(), "kept");
  EXPECT_EQ(text.WordStart(), 7u);  // the position after that blank

  text.MoveToEnd();
  // At the end of the text, the word that ends there still counts as the current one.
  EXPECT_EQ(text.CopyWordTo(&word), 7u);
  EXPECT_EQ(word.view(), "f");
  text.MoveTo(1);
  EXPECT_EQ(text.WordStart(), 0u);
  EXPECT_EQ(Text("abc").WordEnd(), 3u);

  EXPECT_EQ(FatalName([&] { text.CopyWordTo(nullptr); }), "Attempt to dereference a NULL pointer");
  EXPECT_EQ(FatalName([&] { text.CopyWordRestTo(nullptr); }),
            "Attempt to dereference a NULL pointer");
}

TEST(TextBufferEditTest, LinesUpAndDown) {
  // a0 b1 c2 d3 CR4 LF5 e6 f7 CR8 LF9 CR10 LF11 w12 x13 y14 z15, length 16
  const std::string kCrLf = "abcd\r\nef\r\n\r\nwxyz";
  // a0 b1 c2 LF3 LF4 x5 y6 z7, length 8: the empty line is the lone LF at 4.
  const std::string kLf = "abc\n\nxyz";
  // a0 b1 c2 CR3 d4 e5 f6 CR7 CR8 x9 y10 z11, length 12: the empty line is the lone CR at 8.
  const std::string kLoneCr = "abc\rdef\r\rxyz";
  // The column is the distance from the line's start, and it is limited so that the cursor stays
  // on the target line. From 2 in kCrLf, two lines down starts at 10, and 10 + 2 = 12 would
  // already be the next line, so the cursor stops at 11. Going down past the last line ends at the
  // text's end, while going up past the first keeps the column.
  struct Case {
    std::string text;
    const char* name;
    std::uint32_t cursor;
    bool up;
    std::uint32_t n;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {kCrLf, "down to a shorter line stops on its CR", 2, false, 1, 8},
      {kCrLf, "down to an empty line stops on its LF", 2, false, 2, 11},
      {kCrLf, "down keeps the column", 2, false, 3, 14},
      {kCrLf, "down past the last line", 2, false, 4, 16},
      {kCrLf, "down on the last line", 13, false, 1, 16},
      {kCrLf, "down by 0", 13, false, 0, 13},
      {kCrLf, "up to an empty line", 14, true, 1, 11},
      {kCrLf, "up to a shorter line", 14, true, 2, 8},
      {kCrLf, "up keeps the column", 14, true, 3, 2},
      {kCrLf, "up on the first line keeps the column", 3, true, 1, 3},
      {kCrLf, "up from a line end's LF", 9, true, 1, 3},
      {kCrLf, "up by 0", 14, true, 0, 14},
      {kCrLf, "up past the first line", 13, true, 9, 1},
      {kLf, "down onto the empty line stops on its LF", 1, false, 1, 4},
      {kLf, "down over the empty line keeps the column", 1, false, 2, 6},
      {kLf, "up onto the empty line", 5, true, 1, 4},
      {kLf, "up onto the empty line with a column stops on its LF", 6, true, 1, 4},
      {kLf, "up over the empty line keeps the column", 6, true, 2, 1},
      {kLf, "up from the empty line", 4, true, 1, 0},
      // Lines ended by a lone CR move as LF lines do.
      {kLoneCr, "down over a lone CR keeps the column", 1, false, 1, 5},
      {kLoneCr, "down onto the empty lone-CR line stops on it", 1, false, 2, 8},
      {kLoneCr, "down over the empty line keeps the column", 1, false, 3, 10},
      {kLoneCr, "up over a lone CR keeps the column", 5, true, 1, 1},
      {kLoneCr, "up from a line's own lone CR", 7, true, 1, 3},
      {kLoneCr, "up onto the empty line", 10, true, 1, 8},
      {kLoneCr, "up over the empty line keeps the column", 10, true, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBuffer buffer = Text(c.text, c.cursor);
    EXPECT_EQ(c.up ? buffer.LinesUp(c.n) : buffer.LinesDown(c.n), c.expected);
    EXPECT_EQ(buffer.Position(), c.expected);
  }
}

TEST(TextBufferEditTest, PrevLine) {
  TextBuffer text = Text("ab\r\ncd\nef", 8);
  EXPECT_EQ(text.PrevLine(), 4u);
  EXPECT_EQ(text.PrevLine(), 0u);
  // On the first line the call stays at 0, so a loop going backward has to check for that itself.
  EXPECT_EQ(text.PrevLine(), 0u);
  text.MoveTo(6);  // on the LF of "cd": that line's previous one
  EXPECT_EQ(text.PrevLine(), 0u);

  // a0 CR1 CR2 b3 CR4 c5: lone CRs end the line "a", an empty line and "b".
  TextBuffer lone = Text("a\r\rb\rc", 5);
  EXPECT_EQ(lone.PrevLine(), 3u);
  EXPECT_EQ(lone.PrevLine(), 2u);  // the empty line
  EXPECT_EQ(lone.PrevLine(), 0u);
}

TEST(TextBufferEditTest, LineCount) {
  // The count is the number of LFs plus one, but 0 when there is none: "abc\n" gives 2 and "abc"
  // gives 0. A lone CR doesn't count here, although the moves by line treat it as a line end.
  const std::pair<std::string, std::uint32_t> cases[] = {
      {"", 0}, {"abc", 0}, {"abc\n", 2}, {"a\r\nb\r\nc", 3}, {"a\rb", 0}};
  for (const auto& [text, count] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Text(text).LineCount(), count);
  }
}

TEST(TextBufferEditTest, Accessors) {
  TextBuffer text = Text("abc", 1);
  EXPECT_EQ(text.Length(), 3u);
  EXPECT_EQ(text.Capacity(), 4094u);
  // EndPtr points at the NUL behind the last character, so the difference of the pointers is the
  // length.
  EXPECT_EQ(text.EndPtr() - text.TextPtr(), 3);
  EXPECT_EQ(*text.EndPtr(), '\0');
}

}  // namespace
}  // namespace vexor
