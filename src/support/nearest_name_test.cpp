#include "support/nearest_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vexor {
namespace {

TEST(EditDistance, CountsEachKindOfStepOnce) {
  struct Row {
    std::string_view a, b;
    std::size_t distance;
  } rows[] = {
      {"", "", 0},
      {"abc", "abc", 0},
      {"", "abc", 3},
      {"forech", "foreach", 1},
      {"foreach", "forech", 1},
      {"tset", "test", 1},
      {"kitten", "sitting", 3},
      {"macro", "mcaro", 1},
      {"ab", "ba", 1},
      {"abc", "ca", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + std::string(row.b));
    EXPECT_EQ(EditDistance(row.a, row.b), row.distance);
  }
  EXPECT_EQ(EditDistance("ForEach", "foreach"), 2u);
  EXPECT_EQ(EditDistance("ForEach", "foreach", true), 0u);
}

TEST(NearestName, HintsOnlyANearName) {
  const std::string_view keywords[] = {"createfile", "deletefiles", "foreach", "endfor", "if",
                                       "macro",      "message",     "error",   "for"};
  struct Row {
    std::string_view word, nearest;
  } rows[] = {
      {"forech", "foreach"},  // one step
      {"mesage", "message"},
      {"eror", "error"},
      {"fro", "for"},  // a swap is one step
      {"createfil", "createfile"},
      {"xyz", ""},      // nothing near
      {"fi", ""},       // one step in two letters is no likeness
      {"mcr", ""},      // two steps from "macro" is past a third of the word
      {"i", ""},        // a word of one letter is never corrected to another
      {"foreach", ""},  // the word itself: no hint
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(NearestName(row.word, std::span<const std::string_view>(keywords)), row.nearest);
  }
  const std::string targets[] = {"BUILD", "test", "clean"};
  EXPECT_EQ(NearestName("tset", std::span<const std::string>(targets)), "test");
  EXPECT_EQ(NearestName("Clean", std::span<const std::string>(targets)), "clean");
  EXPECT_EQ(NearestName("build", std::span<const std::string>(targets)), "");
  EXPECT_EQ(NearestName("build", std::span<const std::string>(targets), true), "BUILD");
  EXPECT_EQ(DidYouMean("test"), "; did you mean 'test'?");
  EXPECT_EQ(DidYouMean(""), "");
}

}  // namespace
}  // namespace vexor
