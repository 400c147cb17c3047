/*
 * Checks how outputs are matched by name. Tables of spellings pin down the key OutputKey builds
 * and the last part LastPart cuts, under POSIX and Windows rules. The other tests add commands by
 * hand and ask Produces and MayProduce about them; no process starts and nothing is queued, so the
 * answers come from the running list alone.
 */
#include "run/running_commands.h"

#include <gtest/gtest.h>

namespace vexor {
namespace {

// A plain POSIX path such as "/work/obj/a.o" is returned as it came, while "/work/.hidden/..a.o"
// has a dot after a slash, so it is split and rejoined unchanged. In "C:\..\a.o" the ".." is
// dropped because only the drive precedes it.
TEST(OutputKey, OneSpellingPerFile) {
  struct {
    const char* path;
    bool windowsNames;
    const char* key;
  } cases[] = {
      {"/work/obj/a.o", false, "/work/obj/a.o"},
      {"/work/./obj//a.o", false, "/work/obj/a.o"},
      {"/work/src/../obj/a.o", false, "/work/obj/a.o"},
      {"/../a.o", false, "/a.o"},
      {"/work/Obj/A.o", false, "/work/Obj/A.o"},
      {"/work/obj\\a.o", false, "/work/obj\\a.o"},
      {"/work/obj/", false, "/work/obj"},
      {"/work/obj/..", false, "/work"},
      {"/work/.hidden/..a.o", false, "/work/.hidden/..a.o"},
      {"/", false, "/"},
      {"work/a.o", false, "work/a.o"},
      {"C:\\Work\\obj\\.\\A.O", true, "c:/work/obj/a.o"},
      {"C:/work\\src\\..\\obj//a.o", true, "c:/work/obj/a.o"},
      {"C:\\..\\a.o", true, "c:/a.o"},
      {"\\\\Server\\share\\a.o", true, "/server/share/a.o"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OutputKey(c.path, c.windowsNames), c.key);
  }
}

/// A guarded command whose output has the OutputKey `key`.
GuardedCommand Guarding(std::string key) {
  GuardedCommand guarded;
  guarded.key = std::move(key);
  return guarded;
}

TEST(RunningCommands, AnOutputIsProducedUntilItsCommandIsTaken) {
  RunningCommands running;
  running.Add({1, "sh -c cc a", "", Guarding("/w/a.o")});
  running.Add({2, "sh -c echo", "", Guarding("")});
  EXPECT_TRUE(running.Produces("/w/a.o"));
  // Command 2 has an empty key, which means it guards nothing, so even an empty question must not
  // match it.
  EXPECT_FALSE(running.Produces(""));
  EXPECT_FALSE(running.Produces("/w/b.o"));
  EXPECT_EQ(running.Take(1)->processLine, "sh -c cc a");
  // The first Take moved the command out, so its id is now unknown.
  EXPECT_FALSE(running.Take(1).has_value());
  EXPECT_FALSE(running.Produces("/w/a.o"));
  EXPECT_EQ(running.size(), 1u);
}

// Every spelling of a file that OutputKey folds into one ends in the same last part, or in none.
TEST(LastPart, EndsEveryKeyOfTheName) {
  struct {
    const char* name;
    bool windowsNames;
    const char* last;
  } cases[] = {
      {"obj/a.o", false, "a.o"}, {"a.o", false, "a.o"},     {"obj\\a.o", false, "obj\\a.o"},
      {"obj/a.o/.", false, ""},  {"obj/..", false, ""},     {"obj/", false, ""},
      {"", false, ""},           {"obj\\A.O", true, "A.O"}, {"C:a.o", true, ""},
      {"obj\\a.o.", true, ""},   {"obj\\a.o ", true, ""},   {"obj/a.o.", false, "a.o."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LastPart(c.name, c.windowsNames), c.last);
  }
}

TEST(RunningCommands, MayProduceLooksAtWholeLastParts) {
  RunningCommands running;
  running.Add({1, "sh -c cc a", "", Guarding("/w/obj/a.o")});
  running.Add({2, "sh -c echo", "", Guarding("")});
  EXPECT_TRUE(running.MayProduce("a.o", false));
  EXPECT_FALSE(running.MayProduce("A.O", false));
  EXPECT_TRUE(running.MayProduce("A.O", true));
  // The character before ".o" in the key is "a", not "/".
  EXPECT_FALSE(running.MayProduce(".o", false));  // a part of a part
  EXPECT_FALSE(running.MayProduce("b.o", false));
  // A name as long as the whole key leaves no room for the "/" that must precede a last part.
  EXPECT_FALSE(running.MayProduce("/w/obj/a.o", false));
}

}  // namespace
}  // namespace vexor
