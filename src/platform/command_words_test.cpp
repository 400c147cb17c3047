/*
 * Checks the splitting on a table of lines, then the position NextWord leaves behind between two
 * calls on the same line.
 */
#include "platform/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexor::platform {
namespace {

TEST(CommandWords, BlanksSeparateAndDoubleQuotesGroup) {
  struct Row {
    const char* line;
    std::vector<std::string> words;
  } rows[] = {
      {"", {}},
      {" \t ", {}},
      {"a  b\tc", {"a", "b", "c"}},
      {"\"C:\\Program Files\\x.exe\" /c  dir", {"C:\\Program Files\\x.exe", "/c", "dir"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"\" x", {"", "x"}},
      {"'single quotes' stay", {"'single", "quotes'", "stay"}},
      {"open \"quote to the end", {"open", "quote to the end"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(WordsFrom(row.line, 0), row.words);
  }
  // The two blanks and "sh" end at 4, on the next blank; the second call skips that blank and
  // reads "-c" up to 7.
  std::size_t pos = 0;
  EXPECT_EQ(NextWord("  sh -c  text", pos), "sh");
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(NextWord("  sh -c  text", pos), "-c");
  EXPECT_EQ(pos, 7u);
}

}  // namespace
}  // namespace vexor::platform
