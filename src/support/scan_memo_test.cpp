/*
 * Checks that the memo answers for the positions it was given, and for the same unchanged text
 * alone. Answers are compared as short strings, with an empty optional where the memo has none.
 */
#include "support/scan_memo.h"

#include <gtest/gtest.h>

#include <optional>

namespace vexor {
namespace {

TextBuffer Text(std::string_view s) {
  TextBuffer text;
  text.InsertString(s);
  return text;
}

/// What the memo answers at `at`: "end/answer", or nothing.
std::optional<std::string> Answer(const ScanMemo& memo, const TextBuffer& text, std::uint32_t at) {
  const ScanMemo::Entry* entry = memo.Find(text, at);
  if (entry == nullptr) return std::nullopt;
  return std::to_string(entry->end) + "/" + std::to_string(entry->answer);
}

TEST(ScanMemo, AnswersForThePlacesItWasToldOf) {
  TextBuffer text = Text("<< macro: X = y >>\r\n<< endfor >>\r\n");
  ScanMemo memo;
  EXPECT_EQ(Answer(memo, text, 0), std::nullopt);
  memo.Remember(text, 0, 8, 10);
  // Positions 0 and 20 hash to slots 0 and 5, so both entries stay.
  memo.Remember(text, 20, 29, 5);
  EXPECT_EQ(Answer(memo, text, 0), "8/10");
  EXPECT_EQ(Answer(memo, text, 20), "29/5");
  EXPECT_EQ(Answer(memo, text, 1), std::nullopt);
  // Every place sharing a slot (16 of them) replaces the one before; none answers for another.
  for (std::uint32_t at = 0; at < 64; ++at)
    memo.Remember(text, at, at + 1, at);
  // The 64 positions share 16 slots, so many have lost their entry; a missing answer passes,
  // another position's answer does not.
  for (std::uint32_t at = 0; at < 64; ++at) {
    SCOPED_TRACE(at);
    const std::optional<std::string> answer = Answer(memo, text, at);
    if (answer) {
      EXPECT_EQ(*answer, std::to_string(at + 1) + "/" + std::to_string(at));
    }
  }
  // Written last, so nothing could replace it.
  EXPECT_EQ(Answer(memo, text, 63), "64/63");
}

TEST(ScanMemo, ForgetsWhenTheTextIsNotTheSame) {
  struct Case {
    const char* name;
    void (*change)(TextBuffer& text);
  };
  const Case cases[] = {
      {"an edit", [](TextBuffer& text) { text.InsertChar('x'); }},
      {"a pointer that may write", [](TextBuffer& text) { text.TextPtr(); }},
      {"other delimiters", [](TextBuffer& text) { text.SetDelimiters(kScriptDelimiters); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBuffer text = Text("<< endfor >>");
    ScanMemo memo;
    memo.Remember(text, 0, 8, 5);
    // The buffer keeps its address, so the memo must notice the change by storage, revision or
    // delimiters.
    c.change(text);
    EXPECT_EQ(Answer(memo, text, 0), std::nullopt);
    // Position 3 goes to slot 13 and position 0 to slot 0, so the old entry can vanish only by the
    // emptying.
    memo.Remember(text, 3, 4, 1);
    EXPECT_EQ(Answer(memo, text, 0), std::nullopt);  // emptied, not kept beside the new text
    EXPECT_EQ(Answer(memo, text, 3), "4/1");
  }
  TextBuffer one = Text("<< endfor >>"), other = Text("<< endfor >>");
  ScanMemo memo;
  memo.Remember(one, 0, 8, 5);
  // Equal content in another buffer is no match, and a failed look-up does not empty the memo.
  EXPECT_EQ(Answer(memo, other, 0), std::nullopt);
  EXPECT_EQ(Answer(memo, one, 0), "8/5");
}

}  // namespace
}  // namespace vexor
