/*
 * Exercises the core of TextBuffer: cursor moves, forward searches, reading words and lines,
 * insertion, deletion, storage growth, files and clearing. The cursor is state shared by nearly
 * all operations, so within a test many calls start where the one before stopped and their order
 * matters. Results are positions, with kNotFound for failure, and are checked together with the
 * cursor. Where the growth of the storage matters, the buffer is created from a small file,
 * because a default buffer already has room for 4094 characters.
 */
#include "support/text_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/test_support.h"
#include "support/char_set.h"
#include "support/fatal.h"
#include "support/host.h"
#include "support/output.h"

namespace vexor {
namespace {

// Real files in a temporary directory, reached as the program reaches them.
vexor::SystemHost system;

using kit::FatalName;
using kit::TempDir;
using kit::Text;

using namespace std::string_literals;

// Even without any text the calls must give defined results: reading under the cursor yields 0,
// searches fail, and line numbering stays at 0.
TEST(TextBufferTest, EmptyText) {
  TextBuffer text;
  EXPECT_TRUE(text.AtEnd());
  EXPECT_EQ(text.PeekChar(), 0u);
  EXPECT_EQ(text.SkipChars(kBlanks), kNotFound);
  EXPECT_EQ(text.LineNumber(), 0u);
  EXPECT_EQ(text.Find("a"), kNotFound);
  CountedString word;
  word.assign("old");
  EXPECT_EQ(text.ReadWordInto(&word), nullptr);
  // A failed read empties the destination, so "old" can't be mistaken for a word that was found.
  EXPECT_EQ(word.view(), "");
  EXPECT_EQ(text.Capacity(), 4094u);
  EXPECT_EQ(text.NewString(), "");
}

TEST(TextBufferTest, CursorMovesClamp) {
  TextBuffer text = Text("abcdef", 2);
  EXPECT_EQ(text.Advance(3), 5u);
  // Used as a count, kNotFound moves to the end like any count that is too large; the addition
  // must not wrap.
  EXPECT_EQ(text.Advance(kNotFound), 6u);
  EXPECT_EQ(text.MoveBack(4), 2u);
  // Going back 10 from 2 stops at 0, where an unsigned subtraction would wrap to a huge position.
  EXPECT_EQ(text.MoveBack(10), 0u);
  EXPECT_EQ(text.MoveTo(99), 6u);
  EXPECT_EQ(text.PeekChar(), 0u);
  EXPECT_EQ(text.MoveTo(1), 1u);
  EXPECT_EQ(*text.CursorPtr(), 'b');
  EXPECT_EQ(text.MoveToEnd(), 6u);
  EXPECT_EQ(text.MoveToStart(), 0u);
  // Bytes above 127 read zero-extended.
  EXPECT_EQ(Text("\xFC").PeekChar(), 0xFCu);
}

TEST(TextBufferTest, Find) {
  // A failed search moves the cursor to the end of the text. That holds when a NUL stops the scan
  // as well: "ab\0cd" leaves it at 5, not at the NUL's position 2. An empty needle is never found.
  // The row with "[" and "{" guards against folding case by one bit, which would make these two
  // equal and give 0 instead of 4.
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
      {"occurrence at the cursor", "ab ab", 3, "ab", false, 3, 3},
      {"next occurrence", "ab ab", 1, "ab", false, 3, 3},
      {"inside a line", "x\r\nfooBAR", 0, "oBA", false, 5, 5},
      {"absent", "ab ab", 0, "abc", false, kNotFound, 5},
      {"empty needle", "ab", 0, "", false, kNotFound, 2},
      {"case matters", "ab AB", 0, "AB", false, 3, 3},
      {"a NUL ends the scan", "ab\0cd"s, 0, "cd", false, kNotFound, 5},
      {"without case", "xx Hello", 0, "hELLO", true, 3, 3},
      {"without case, other characters exact", "a[b a{b", 0, "A{B", true, 4, 4},
      {"without case, absent", "abc", 0, "abd", true, kNotFound, 3},
      {"without case, a NUL ends the scan", "ab\0cd"s, 0, "CD", true, kNotFound, 5},
      {"without case, empty needle", "ab", 1, "", true, kNotFound, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBuffer text = Text(c.text, c.cursor);
    EXPECT_EQ(c.noCase ? text.FindNoCase(c.needle) : text.Find(c.needle), c.result);
    EXPECT_EQ(text.Position(), c.cursorAfter);
  }
}

TEST(TextBufferTest, FindAgainStaysAndAbsentLeavesLastLine) {
  TextBuffer text = Text("one\ntwo\nthree");
  EXPECT_EQ(text.Find("two"), 4u);
  // A match at the cursor counts and the cursor stays on its start, so repeating the call finds
  // the same place. To reach the next occurrence a caller must advance first.
  EXPECT_EQ(text.Find("two"), 4u);
  EXPECT_EQ(text.Find("zzz"), kNotFound);
  // The failed search has left the cursor at the end, so the line number is that of the last line.
  EXPECT_EQ(text.LineNumber(), 3u);
}

TEST(TextBufferTest, LineNumberCountsLineFeedsOnly) {
  TextBuffer text = Text("a\nb\nc\rd");
  // The number is the count of LFs before the cursor plus one, but 0 while there are none, so it
  // goes from 0 straight to 2. At 1 the cursor is on the first LF, which isn't counted yet; the CR
  // at 5 leaves the number at 3.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2},
                                                           {4, 3}, {6, 3}, {7, 3}};
  for (auto [cursor, line] : cases) {
    SCOPED_TRACE(cursor);
    text.MoveTo(cursor);
    EXPECT_EQ(text.LineNumber(), line);
  }
}

TEST(TextBufferTest, ReadWordInto) {
  // The two quotes differ in where the cursor ends: past a closing double quote, but on a closing
  // single quote. That single quote then opens the next word, which is why the second row yields "
  // c" with its blank. Quotes count only at the start of a word, and delimiters inside them are
  // plain characters.
  struct Case {
    const char* name;
    std::string text;
    bool scriptDelimiters;
    std::vector<std::string> words;
    std::uint32_t cursorAfterFirst;
  };
  const Case cases[] = {
      {"double-quoted word, cursor after the quote", "  \"a b\" c", false, {"a b", "c"}, 7},
      {"single-quoted word, cursor on the quote", "  'a b' c", false, {"a b", " c"}, 6},
      {"unclosed quote runs to the end", "\"abc", false, {"abc"}, 4},
      {"delimiters inside quotes", "\"x,y-z\"", false, {"x,y-z"}, 7},
      {"default delimiters split a-b", "a-b", false, {"a", "b"}, 1},
      {"script delimiters keep a-b", "a-b", true, {"a-b"}, 3},
      {"script delimiters split at = and :", "x=y:z", true, {"x", "y", "z"}, 1},
      {"quote inside a word is a word character", "ab\"cd ef", false, {"ab\"cd", "ef"}, 5},
      // The second byte of "ü" (0xBC) is '<' in its low seven bits.
      {"UTF-8 name stays one word", "f\xC3\xBCr.c x", true, {"f\xC3\xBCr.c", "x"}, 6},
      {"0xA2 is no quote", "\xA2x y", false, {"\xA2x", "y"}, 2},
      {"0x80 is no delimiter",
       "a\x80"
       "b",
       false,
       {"a\x80"
        "b"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBuffer text = Text(c.text);
    if (c.scriptDelimiters) text.SetDelimiters(kScriptDelimiters);
    CountedString word;
    for (std::size_t i = 0; i < c.words.size(); ++i) {
      ASSERT_EQ(text.ReadWordInto(&word), &word);
      EXPECT_EQ(word.view(), c.words[i]);
      // Only the first stop is checked directly; a wrong later one would show in the words that
      // follow.
      if (i == 0) {
        EXPECT_EQ(text.Position(), c.cursorAfterFirst);
      }
    }
    // Once the words are used up the result is null and the destination empty, which is how a loop
    // over the words ends.
    EXPECT_EQ(text.ReadWordInto(&word), nullptr);
    EXPECT_TRUE(word.empty());
  }
}

TEST(TextBufferTest, ReadWordIntoSplitsByTheDelimitersSetLast) {
  // Each change of the delimiters reaches the scan: a set of its own, one of the constants,
  // and the defaults again after Create.
  TextBuffer text = Text("a;b c-d");
  CountedString word;
  // Starts again from the beginning on each call, so the results differ only through the
  // delimiters set in between.
  auto words = [&] {
    std::vector<std::string> found;
    text.MoveToStart();
    while (text.ReadWordInto(&word) != nullptr)
      found.push_back(word.str());
    return found;
  };
  text.SetDelimiters(CharSet{';'});
  EXPECT_EQ(words(), (std::vector<std::string>{"a", "b c-d"}));
  text.SetDelimiters(kScriptDelimiters);
  EXPECT_EQ(words(), (std::vector<std::string>{"a;b", "c-d"}));
  // Create also empties the text, so the same characters have to be inserted again before the
  // defaults can be tried on them.
  text.Create();
  text.InsertString("a;b c-d");
  EXPECT_EQ(words(), (std::vector<std::string>{"a;b", "c", "d"}));
}

TEST(TextBufferTest, ReadWordIntoEmptyQuotesAndFailures) {
  TextBuffer text = Text("\"\" x");
  CountedString word;
  word.assign("zz");
  // Null doesn't always mean the end of the text: empty quotes give it too, with the cursor at 2
  // and "x" still unread. A loop that stops at null would miss that word.
  EXPECT_EQ(text.ReadWordInto(&word), nullptr);
  EXPECT_TRUE(word.empty());
  EXPECT_EQ(text.Position(), 2u);

  EXPECT_EQ(FatalName([&] { text.ReadWordInto(nullptr); }),
            "Attempt to dereference a NULL pointer");
  // A word of any length is read whole.
  const std::string big(100000, 'w');
  TextBuffer longWord = Text(big + " x");
  ASSERT_EQ(longWord.ReadWordInto(&word), &word);
  EXPECT_EQ(word.str(), big);
}

TEST(TextBufferTest, MatchAt) {
  TextBuffer text = Text("CD x", 0);
  // Success returns the cursor's own position, which may be 0, so the result must be compared with
  // kNotFound and not tested as a truth value.
  EXPECT_EQ(text.MatchAtNoCase("cd "), 0u);
  EXPECT_EQ(text.MatchAt("cd "), kNotFound);
  EXPECT_EQ(text.MatchAt("CD "), 0u);
  EXPECT_EQ(text.MatchAt("CD xy"), kNotFound);  // longer than the rest
  EXPECT_EQ(text.MatchAt(""), kNotFound);
  EXPECT_EQ(text.MatchAtNoCase(""), kNotFound);
  text.MoveTo(3);
  EXPECT_EQ(text.MatchAtNoCase("X"), 3u);
  EXPECT_EQ(text.Position(), 3u);
  text.MoveToEnd();
  // An empty needle matches only here, at the end of the text and with case respected. The variant
  // without case refuses it at the end too.
  EXPECT_EQ(text.MatchAt(""), 4u);
  EXPECT_EQ(text.MatchAtNoCase(""), kNotFound);
}

TEST(TextBufferTest, Equals) {
  TextBuffer a = Text("abc"), b = Text("abc"), c = Text("abd");
  b.MoveToEnd();
  // After growing and shrinking back to 3 characters, b differs from a in capacity and cursor but
  // not in text, and only the text may count.
  b.InsertString(std::string(5000, 'x'));  // grows b's storage
  b.DeleteRange(3, 5003);
  EXPECT_TRUE(a.Equals(a));
  EXPECT_TRUE(a.Equals(b));
  EXPECT_FALSE(a.Equals(c));
  // A prefix isn't equal: the lengths must agree too.
  EXPECT_FALSE(a.Equals(Text("ab")));
}

TEST(TextBufferTest, SkipChars) {
  TextBuffer text = Text(" \t\xC3\xBCx<");
  // The result is the first position outside the set. Here that is 2, where the first byte of the
  // two-byte "ü" stands.
  EXPECT_EQ(text.SkipChars(kBlanks), 2u);
  // Bytes above 127 belong to no set: 0xBC is not '<'.
  EXPECT_EQ(text.SkipToChars(CharSet{'<'}), 5u);
  // Failure moves the cursor to the end, which makes the following AtEnd true and the next skip
  // fail at once.
  EXPECT_EQ(text.SkipToChars(CharSet{'q'}), kNotFound);
  EXPECT_TRUE(text.AtEnd());
  EXPECT_EQ(text.SkipChars(kBlanks), kNotFound);
  TextBuffer blanks = Text("   ");
  EXPECT_EQ(blanks.SkipChars(kBlanks), kNotFound);
  EXPECT_EQ(blanks.Position(), 3u);
}

TEST(TextBufferTest, LineStartAndEnd) {
  // The characters of a line end belong to the line they close, so from the LF of "ab\r\ncd" the
  // start is 0. LineEnd searches from the cursor on, not from the line's start, so the same line
  // ends at 2 seen from its CR and at 3 seen from its LF.
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t cursor;
    std::uint32_t start;
    std::uint32_t end;
  };
  const Case cases[] = {
      {"inside the first line", "ab\r\ncd", 1, 0, 2},
      {"on the CR of its line end", "ab\r\ncd", 2, 0, 2},
      {"on the LF of its line end", "ab\r\ncd", 3, 0, 3},
      {"inside the second line", "ab\r\ncd", 5, 4, 6},
      {"at the end after a line end", "ab\r\n", 4, 4, 4},
      {"empty first line, on its CR", "\r\nx", 0, 0, 0},
      {"empty first line, on its LF", "\r\nx", 1, 0, 1},
      {"empty LF line", "a\n\nb", 2, 2, 2},
      {"empty CR LF line in the middle", "a\r\n\r\nb", 4, 3, 4},
      // A lone CR ends its line by itself: the next line starts right after it.
      {"after a lone CR", "a\rbc", 2, 2, 4},
      {"on the next line's first character after a lone CR", "a\rbc", 3, 2, 4},
      {"on a lone CR", "a\rbc", 1, 0, 1},
      {"empty line of a lone CR", "a\r\rb", 2, 2, 2},
      {"a lone CR before a CR LF empty line", "a\r\r\nb", 3, 2, 3},
      {"a lone CR ending the text", "a\r", 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBuffer text = Text(c.text, c.cursor);
    EXPECT_EQ(text.LineStart(), c.start);
    EXPECT_EQ(text.Position(), c.start);
    // LineStart has moved the cursor, and LineEnd depends on where it starts. Without this step
    // the row on the LF of "ab\r\ncd" would give 2 instead of 3.
    text.MoveTo(c.cursor);
    EXPECT_EQ(text.LineEnd(), c.end);
    EXPECT_EQ(text.Position(), c.end);
  }
}

TEST(TextBufferTest, NextLine) {
  TextBuffer text = Text("a\r\nb\nc");
  EXPECT_EQ(text.NextLine(), 3u);
  EXPECT_EQ(text.NextLine(), 5u);
  EXPECT_EQ(text.NextLine(), 6u);  // last line: the end
  // At the end the call keeps returning the length and reports no failure, so a loop over lines
  // needs its own check for the end.
  EXPECT_EQ(text.NextLine(), 6u);

  // A lone CR is one character of line end: nothing of the next line is stepped over.
  TextBuffer lone = Text("ab\rcd\r\rx\r");
  // The CR at 2 is followed directly by "c", so the next line starts at 3. Treating each line end
  // as two characters would lose the "c".
  EXPECT_EQ(lone.NextLine(), 3u);
  EXPECT_EQ(lone.NextLine(), 6u);  // the empty line of a lone CR
  EXPECT_EQ(lone.NextLine(), 7u);
  EXPECT_EQ(lone.NextLine(), 9u);  // a lone CR ending the text
}

TEST(TextBufferTest, CopyLineParts) {
  TextBuffer text = Text("ab\r\ncde\r\nf", 5);
  CountedString line;
  // Returns where the line starts, 4, and copies it without its CR LF. The cursor stays at 5, so
  // the next call can copy the rest of the same line.
  EXPECT_EQ(text.CopyLineTo(&line), 4u);
  EXPECT_EQ(line.view(), "cde");
  EXPECT_EQ(text.CopyLineRestTo(&line), 5u);
  EXPECT_EQ(line.view(), "de");
  EXPECT_EQ(text.NewLineRest(), "de");
  EXPECT_EQ(text.Position(), 5u);
  text.MoveTo(9);
  EXPECT_EQ(text.CopyLineTo(&line), 9u);
  EXPECT_EQ(line.view(), "f");

  EXPECT_EQ(FatalName([&] { text.CopyLineTo(nullptr); }), "Attempt to dereference a NULL pointer");
  EXPECT_EQ(FatalName([&] { text.CopyLineRestTo(nullptr); }),
            "Attempt to dereference a NULL pointer");
}

TEST(TextBufferTest, DeleteLine) {
  // The line goes together with its line end, from whatever part of it the cursor is on, and the
  // cursor lands where the line began. In the row "a\n" only the "a" goes and the line end stays.
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t cursor;
    std::string expected;
    std::uint32_t cursorAfter;
  };
  const Case cases[] = {
      {"first line from its start", "a\r\nb\r\n", 0, "b\r\n", 0},
      {"first line from its CR", "a\r\nb\r\n", 1, "b\r\n", 0},
      {"first line from its LF", "a\r\nb\r\n", 2, "b\r\n", 0},
      {"middle line with LF", "a\nbc\nd", 3, "a\nd", 2},
      {"last line without a line end", "a\nb", 2, "a\n", 2},
      {"a single line end left stays", "a\n", 0, "\n", 0},
      {"empty line", "a\n\nb", 2, "a\nb", 2},
      {"line ending in a lone CR keeps the next line whole", "a\rbc\r", 0, "bc\r", 0},
      {"empty line of a lone CR", "a\r\rb", 2, "a\rb", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBuffer text = Text(c.text, c.cursor);
    text.DeleteLine();
    EXPECT_EQ(text.View(), c.expected);
    EXPECT_EQ(text.Position(), c.cursorAfter);
  }
}

TEST(TextBufferTest, TrimAndNewString) {
  TextBuffer text = Text("  x  ", 2);
  text.Trim();
  EXPECT_EQ(text.View(), "x");
  // The cursor is left at the end of the trimmed text, not on the "x" where it stood before.
  EXPECT_EQ(text.Position(), 1u);

  TextBuffer blanks = Text(" \t\r\n ");
  blanks.Trim();
  EXPECT_EQ(blanks.View(), "");
  EXPECT_EQ(blanks.Position(), 0u);

  TextBuffer trailing = Text("ab \t\r\n");
  trailing.Trim();
  EXPECT_EQ(trailing.NewString(), "ab");
  // NewString cuts at the first NUL, although the buffer holds all five characters. View is the
  // way to get the text whole.
  EXPECT_EQ(Text("ab\0cd"s).NewString(), "ab");
}

TEST(TextBufferTest, CopyRangeTo) {
  TextBuffer text = Text("abcdefgh");
  CountedString dest;
  // An end past the text is cut to the length, so 5 to 20 yields the last three characters. A
  // start past the text yields an empty string.
  text.CopyRangeTo(5, 20, dest);
  EXPECT_EQ(dest.view(), "fgh");
  text.CopyRangeTo(9, 10, dest);
  EXPECT_EQ(dest.view(), "");
  text.CopyRangeTo(2, 4, dest);
  EXPECT_EQ(dest.view(), "cd");
  text.CopyRangeTo(8, 8, dest);
  EXPECT_EQ(dest.view(), "");
  // Filled first to show that a reversed range empties the destination. CopySelectionTo behaves
  // differently and leaves it alone when nothing is selected.
  dest.assign("kept");
  text.CopyRangeTo(5, 2, dest);  // as NewStringFromRange: empty
  EXPECT_EQ(dest.view(), "");
}

TEST(TextBufferTest, NewStringFromRange) {
  TextBuffer text = Text("abcdefgh");
  // A start past the text gives no string at all, while a start exactly at the length, 8, gives an
  // empty one. CopyRangeTo can't tell these apart, as both leave its destination empty.
  EXPECT_EQ(text.NewStringFromRange(9, 10), std::nullopt);
  EXPECT_EQ(text.NewStringFromRange(5, 2), "");
  EXPECT_EQ(text.NewStringFromRange(2, 5), "cde");
  EXPECT_EQ(text.NewStringFromRange(6, 99), "gh");
  EXPECT_EQ(text.NewStringFromRange(8, 9), "");
}

TEST(TextBufferTest, Insertions) {
  TextBuffer text = Text("ad", 1);
  text.InsertString("b");
  text.InsertChar('c');
  // The count limits what is taken: only "xy" goes in, and the cursor moves from 3 to 5.
  text.InsertChars("xyz", 2);
  EXPECT_EQ(text.View(), "abcxyd");
  EXPECT_EQ(text.Position(), 5u);
  EXPECT_EQ(text.EndPtr()[0], '\0');

  TextBuffer other = Text("12");
  text.InsertBuffer(other);
  EXPECT_EQ(text.View(), "abcxy12d");
  EXPECT_EQ(text.Position(), 7u);
  text.MoveTo(1);
  // The buffer inserts itself at 1. The source must be the eight characters as they were before
  // the call, although inserting pushes seven of them to the right; the cursor ends at 1 + 8 = 9.
  text.InsertBuffer(text);
  EXPECT_EQ(text.View(), "aabcxy12dbcxy12d");
  EXPECT_EQ(text.Position(), 9u);
}

TEST(TextBufferTest, InsertingFromItsOwnTextWhileGrowing) {
  TextBuffer text = Text(std::string(4090, 'a') + "tail", 1);
  // The text is 4090 + 4 = 4094 characters and fills the capacity exactly, so the insertion below
  // has to move the storage while its argument still points into the old block.
  ASSERT_EQ(text.Capacity(), 4094u);
  std::string_view own = text.View().substr(4086);  // "aaaatail", moved by the growth
  text.InsertString(own);
  EXPECT_EQ(text.Length(), 4102u);
  // The original end has moved by the eight inserted characters, from 4086 to 4094. The next check
  // looks at the inserted copy, which starts at 1.
  EXPECT_EQ(text.View().substr(4094), "aaaatail");
  EXPECT_EQ(text.View().substr(0, 10),
            "aaaaatail"
            "a");
}

TEST(TextBufferTest, DeleteCharsAndRange) {
  TextBuffer text = Text("abcdefgh", 3);
  // Deletes from the cursor on, and a count beyond the end takes just the rest. The text must end
  // in a NUL at its new length, which PeekChar reads below.
  text.DeleteChars(100);
  EXPECT_EQ(text.View(), "abc");
  EXPECT_EQ(text.Position(), 3u);
  EXPECT_EQ(text.PeekChar(), 0u);

  // When something is deleted the cursor moves to the start of the range. An empty, reversed or
  // out-of-text range changes nothing and leaves it at 1.
  struct Case {
    std::uint32_t start, end;
    std::string expected;
    std::uint32_t cursorAfter;
  };
  const Case cases[] = {
      {2, 5, "abfgh", 2},    {6, 100, "abcdef", 6}, {8, 9, "abcdefgh", 1},
      {5, 5, "abcdefgh", 1}, {5, 3, "abcdefgh", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    TextBuffer range = Text("abcdefgh", 1);
    range.DeleteRange(c.start, c.end);
    EXPECT_EQ(range.View(), c.expected);
    EXPECT_EQ(range.Position(), c.cursorAfter);
  }
}

TEST(TextBufferTest, GrowthRule) {
  TempDir dir;
  TextBuffer text;
  // An empty file gives a capacity of 0, so growth starts with the very first insertion. PeekChar
  // still reads a 0, so there must be room for the closing NUL beyond the capacity.
  text.CreateFromFile(system, dir.File("empty", ""));
  EXPECT_EQ(text.Capacity(), 0u);
  EXPECT_EQ(text.Length(), 0u);
  EXPECT_EQ(text.PeekChar(), 0u);
  text.InsertString("abc");
  // Growth adds twice the length needed to the old capacity: 0 + 2 * 3 = 6. The next insertion
  // needs 7, which exceeds 6, so the result is 6 + 2 * 7 = 20.
  EXPECT_EQ(text.Capacity(), 6u);
  text.InsertString("defg");
  EXPECT_EQ(text.Capacity(), 20u);
  EXPECT_EQ(text.View(), "abcdefg");
}

// ReplaceWithRangeOf leaves exactly what Clear and AppendRangeTo leave, bytes after the text
// included, whether it takes its one-pass way or not.
TEST(TextBufferTest, ReplaceWithRangeOfIsClearThenAppend) {
  struct Case {
    std::string before;  ///< the destination's text first (its capacity then 4094, or grown)
    std::uint32_t start, end;
    std::string source;
  };
  const std::string wide(5000, 'w');
  const std::vector<Case> cases = {
      {"a longer text before", 2, 5, "0123456789"},  // shorter than what was there
      {"ab", 0, 99, "0123456789"},                   // longer, end past the source
      {"abc", 7, 3, "0123456789"},                   // end before start: empty
      {"abc", 12, 14, "0123456789"},                 // start past the source: empty
      {"", 0, 5000, wide},                           // more than the storage holds
      {wide, 1, 4, "0123456789"},                    // capacity grown beyond 4094
  };
  for (const Case& c : cases) {
    TextBuffer source = Text(c.source);
    // Two equal buffers take the two ways: one is cleared and appended to, the other is replaced
    // in a single call. The selection set on both shows that each way drops it alike.
    TextBuffer expected = Text(c.before), actual = Text(c.before);
    expected.Select(1, 2);
    actual.Select(1, 2);
    expected.Clear();
    source.AppendRangeTo(c.start, c.end, expected);
    actual.ReplaceWithRangeOf(source, c.start, c.end);
    EXPECT_EQ(actual.View(), expected.View()) << c.before;
    EXPECT_EQ(actual.Position(), expected.Position());
    EXPECT_EQ(actual.Capacity(), expected.Capacity());
    EXPECT_EQ(actual.SelectionStart(), expected.SelectionStart());
    // A buffer made by Text holds at least 64 bytes of storage.
    const std::size_t after =
        std::min<std::size_t>(64, std::max(c.before.size(), actual.View().size()) + 1);
    // Compares beyond the text on purpose. In the first row 20 characters shrink to 3, and 21
    // bytes are compared, so remains of the old text behind "234" would show.
    EXPECT_EQ(std::string(actual.View().data(), after), std::string(expected.View().data(), after));
  }
  // From itself, as Clear then the append: the text is gone before the range is read.
  TextBuffer self = Text("0123456789");
  self.ReplaceWithRangeOf(self, 3, 6);
  EXPECT_EQ(self.View(), "");
}

TEST(TextBufferTest, AppendRangeToGrowsAsCharacterInsertionDoes) {
  TempDir dir;
  TextBuffer source = Text("0123456789");
  TextBuffer dest;
  dest.CreateFromFile(system, dir.File("empty", ""));
  // One character at a time: capacity 0 -> 2 (at the 1st) -> 8 (at the 3rd).
  source.AppendRangeTo(2, 5, dest);
  EXPECT_EQ(dest.View(), "234");
  // Inserting the three characters at once would give 0 + 2 * 3 = 6. The range goes in one
  // character at a time, so growth happens earlier and in other steps, and the capacity differs.
  EXPECT_EQ(dest.Capacity(), 8u);
  // -> 8 + 2 * 9 = 26 at the 9th character.
  source.AppendRangeTo(0, 99, dest);
  EXPECT_EQ(dest.Capacity(), 26u);
  EXPECT_EQ(dest.View(), "2340123456789");

  // Despite its name the call inserts at the destination's cursor. The "9" goes in at 1, between
  // "2" and "3", and the cursor moves to 2.
  dest.MoveTo(1);
  source.AppendRangeTo(11, 12, dest);  // start past the end: nothing
  source.AppendRangeTo(9, 99, dest);
  EXPECT_EQ(dest.View(), "29340123456789");
  EXPECT_EQ(dest.Position(), 2u);

  source.MoveTo(5);
  // Source and destination are the same buffer. The range lies before the cursor at 5, so the
  // insertion doesn't move the characters being read.
  source.AppendRangeTo(0, 3, source);
  EXPECT_EQ(source.View(),
            "01234012"
            "56789");
}

TEST(TextBufferTest, CreateFromFileAndSaveToFile) {
  TempDir dir;
  TextBuffer text;
  // Set before the creation to show that CreateFromFile resets it, so delimiters of one's own have
  // to be set after loading.
  text.SetDelimiters(kScriptDelimiters);
  text.CreateFromFile(system, dir.File("in", "line\r\n\0x"s));
  EXPECT_EQ(text.View(), "line\r\n\0x"s);
  // The capacity is exactly the file's size, with no reserve: four letters, CR, LF, a NUL and "x"
  // make 8.
  EXPECT_EQ(text.Capacity(), 8u);
  EXPECT_EQ(text.Position(), 0u);
  EXPECT_TRUE(text.Delimiters().contains('-'));  // like Create: the default delimiters

  text.MoveToEnd();
  text.InsertString("!");
  std::string out = dir.Path("out");
  // Saving goes by length and not up to the first NUL, so the text behind the NUL comes back when
  // the file is read again.
  text.SaveToFile(system, out);
  TextBuffer back;
  back.CreateFromFile(system, out);
  EXPECT_EQ(back.View(), "line\r\n\0x!"s);

  EXPECT_EQ(FatalName([&] { back.CreateFromFile(system, dir.Path("missing")); }),
            "File open failure");
  // The file is opened before the old text is given up, so the failed call leaves the buffer as it
  // was.
  EXPECT_EQ(back.View(), "line\r\n\0x!"s);
  // The directories on this path don't exist, and saving doesn't create them.
  EXPECT_EQ(FatalName([&] { text.SaveToFile(system, dir.Path("no/such/dir")); }),
            "File open failure");
}

TEST(TextBufferTest, PrintWritesNulAsSpace) {
  CaptureSink out;
  Text("a\0b\r\n"s).Print(out);
  // Only the NUL is replaced; CR and LF reach the sink unchanged.
  EXPECT_EQ(out.text, "a b\r\n");
}

TEST(TextBufferTest, ClearKeepsDelimitersAndDecimals) {
  TempDir dir;
  TextBuffer text;
  // Loaded first, because loading resets the delimiters. It also gives a capacity of 3, so the
  // 4094 after Clear shows that the storage was replaced.
  text.CreateFromFile(system, dir.File("f", "abc"));
  text.SetDelimiters(kScriptDelimiters);
  text.SetRealDecimals(2);
  text.Select(1, 2);
  text.Clear();
  EXPECT_EQ(text.Length(), 0u);
  EXPECT_EQ(text.Capacity(), 4094u);
  EXPECT_EQ(text.SelectionStart(), kNotFound);
  EXPECT_FALSE(text.Delimiters().contains('-'));
  text.InsertReal64(1.5);
  // Two decimals survive the clearing and select fixed notation. With a setting of 0 the number
  // would come out in scientific notation filling the field.
  EXPECT_EQ(text.View(), "1.50");

  text.Create();
  EXPECT_TRUE(text.Delimiters().contains('-'));
  EXPECT_EQ(text.Length(), 0u);
}

// A buffer that already has the initial capacity keeps its storage, zeroed as a fresh block.
TEST(TextBufferTest, ClearReusesStorageOfTheInitialCapacity) {
  TextBuffer text;
  text.InsertString("first text");
  text.Select(2, 4);
  text.MoveTo(3);
  text.Clear();
  EXPECT_EQ(text.Length(), 0u);
  EXPECT_EQ(text.Position(), 0u);
  EXPECT_EQ(text.SelectionStart(), kNotFound);
  EXPECT_EQ(text.Capacity(), 4094u);
  // Covers the ten characters of "first text" and the NUL after them, so the old bytes must really
  // be zeroed and not just hidden by a length of 0.
  EXPECT_EQ(std::string(text.TextPtr(), 11), std::string(11, '\0'));
  text.InsertString("ab");
  EXPECT_EQ(text.View(), "ab");
  // The cursor stands at 2, where the "r" of the old text was. A 0 here confirms that the new text
  // ends properly.
  EXPECT_EQ(text.PeekChar(), 0u);
}

}  // namespace
}  // namespace vexor
