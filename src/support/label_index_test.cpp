#include "support/label_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kit/test_support.h"

namespace vexor {
namespace {

struct Found {
  std::uint32_t at;
  std::uint32_t cursor;
  bool operator==(const Found&) const = default;
};

Found Search(TextBuffer& script, std::string_view label) {
  script.MoveToStart();
  std::uint32_t at = script.Find(label);
  return {at, script.Position()};
}

Found Cached(LabelIndex& labels, TextBuffer& script, std::string_view label) {
  std::uint32_t at = labels.Find(script, label);
  return {at, script.Position()};
}

// Every look-up, first or repeated, from any cursor, answers as the search from the start:
// labels inside comments and longer lines, letter case, a NUL that ends the search, absent
// labels, labels far past what is indexed (sections S0-S9 occur twice).
TEST(LabelIndex, AnswerAsTheSearchFromTheStart) {
  const std::string longName(600, 'L');
  std::string sections;
  for (int i = 0; i < 40; ++i)
    sections += "[S" + std::to_string(i % 30) + "]\r\n";
  const std::string script = std::string("; calls [B] below\r\n[BUILD]\r\n#B\r\n") + sections +
                             "[b]\r\n[B]\r\nx[C]y [x[y] ]]\r\n[" + longName +
                             "]\r\n[A]\r\n[ [ [D]\r\n" + '\0' + "[Z]\r\n[A]\r\n";
  std::vector<std::string> labels = {"[BUILD]",
                                     "[B]",
                                     "[b]",
                                     "[C]",
                                     "[A]",
                                     "[Z]",
                                     "[Q]",
                                     "[",
                                     "B]",
                                     "[x[y]",
                                     "[y]",
                                     "[x[y] ]",
                                     "[D]",
                                     "]",
                                     "[ [D]",
                                     "[]",
                                     "[" + longName + "]"};
  for (int i = 0; i <= 30; ++i)
    labels.push_back("[S" + std::to_string(i) + "]");
  std::mt19937 random(3);
  TextBuffer text = kit::Text(script);
  // A fresh index answers its first look-ups by plain searches past what it has indexed, the
  // later ones from its slots: every sequence goes through both.
  for (int sequence = 0; sequence < 20; ++sequence) {
    LabelIndex cache;
    for (int i = 0; i < 50; ++i) {
      const std::string& label = labels[random() % labels.size()];
      SCOPED_TRACE(label);
      std::uint32_t from = random() % (script.size() + 1);
      text.MoveTo(from);
      Found cached = Cached(cache, text, label);
      text.MoveTo(from);
      EXPECT_EQ(cached, Search(text, label));
    }
  }
}

TEST(LabelIndex, EditsAndOtherTextsAreSearchedAgain) {
  TextBuffer text = kit::Text("[A]\r\n[B]\r\n");
  LabelIndex cache;
  EXPECT_EQ(cache.Find(text, "[B]"), 5u);
  EXPECT_EQ(cache.Find(text, "[C]"), kNotFound);

  text.MoveToStart();
  text.InsertString("[C]\r\n");
  EXPECT_EQ(cache.Find(text, "[B]"), 10u);
  EXPECT_EQ(cache.Find(text, "[C]"), 0u);

  // A write through the text's pointer.
  text.TextPtr()[1] = 'D';
  EXPECT_EQ(cache.Find(text, "[C]"), kNotFound);
  EXPECT_EQ(cache.Find(text, "[D]"), 0u);

  TextBuffer other = kit::Text("[B]");
  EXPECT_EQ(cache.Find(other, "[B]"), 0u);
  EXPECT_EQ(cache.Find(text, "[B]"), 10u);

  // Another text moved into the same buffer.
  text = kit::Text("[B]\r\n[C]\r\n");
  EXPECT_EQ(cache.Find(text, "[B]"), 0u);
  EXPECT_EQ(cache.Find(text, "[C]"), 5u);

  cache.Forget();
  EXPECT_EQ(cache.Find(text, "[C]"), 5u);
}

// Many names that differ only in their digits, as generated scripts have them: each is found at
// its own start, in any order of look-ups and wherever the index stopped, and a name that is
// not there is not found, the cursor then at the end.
TEST(LabelIndex, NumberedNamesAreEachFoundAtTheirStart) {
  constexpr int kCount = 100000;
  std::string script;
  std::vector<std::uint32_t> starts;
  for (int i = 1; i <= kCount; ++i) {
    starts.push_back(static_cast<std::uint32_t>(script.size()));
    script += "[T" + std::to_string(i) + "]\r\necho " + std::to_string(i) + "\r\n";
  }
  TextBuffer text = kit::Text(script);
  LabelIndex cache;
  EXPECT_EQ(cache.Find(text, "[T50000]"), starts[49999]);
  EXPECT_EQ(text.Position(), starts[49999]);
  std::vector<int> order(kCount);
  for (int i = 0; i < kCount; ++i)
    order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  int wrong = 0;
  for (int i : order) {
    if (cache.Find(text, "[T" + std::to_string(i + 1) + "]") != starts[i] ||
        text.Position() != starts[i])
      ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "of " << kCount << " names, found elsewhere";
  for (const char* absent : {"[T100001]", "[T0]", "[T050]", "[t1]"}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(cache.Find(text, absent), kNotFound);
    EXPECT_EQ(text.Position(), text.Length());
  }
}

}  // namespace
}  // namespace vexor
