#include "run/macro_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kit/test_support.h"
#include "support/char_set.h"
#include "support/name_hash.h"

namespace vexor {
namespace {

using kit::Render;
using kit::Text;

TEST(MacroTable, CommandLineDefinitions) {
  struct Case {
    const char* name;
    std::vector<std::string> definitions;
    const char* expected;
  };
  const Case cases[] = {
      {"plain", {"CC=cl"}, "CC=[cl]"},
      {"append", {"CFLAGS=-O2", "CFLAGS+=-W3"}, "CFLAGS=[-O2 -W3]"},
      {"append to absent", {"A+=x"}, "A=[x]"},
      {"plus inside name", {"A+B=1"}, "A+B=[1]"},
      {"plus plus", {"A++=1"}, "A+=[1]"},
      {"value starting with =", {"X==y"}, "X=[=y]"},
      {"empty value deletes", {"A=1", "X=2", "X="}, "A=[1]"},
      {"empty append deletes", {"X=2", "X+="}, ""},
      {"empty append on absent", {"X+="}, ""},
      {"no = is ignored", {"CC", "-x", "A=1"}, "A=[1]"},
      {"empty name", {"=v"}, "=[v]"},
      {"trimmed", {" \t CC \t= \tcl -x\t  "}, "CC=[cl -x]"},
      {"blanks only after = delete", {"X=1", "X=   "}, ""},
      {"case matters", {"CC=cl", "cc=gcc"}, "CC=[cl] cc=[gcc]"},
      {"redefinition keeps position", {"A=1", "B=2", "A=3"}, "A=[3] B=[2]"},
      {"literal references", {"A=$(B) x"}, "A=[$(B) x]"},
      {"value whitespace trimmed", {"A=\r\n x \n"}, "A=[x]"},
      {"append trims old value", {"A=x", "A+=y", "A+=z"}, "A=[x y z]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MacroTable table;
    CountedString argument;
    for (const std::string& d : c.definitions) {
      argument.assign(d);
      table.define(argument);
    }
    EXPECT_EQ(Render(table), c.expected);
  }
}

TEST(MacroTable, DefinitionIsTrimmedInPlace) {
  MacroTable table;
  CountedString argument;
  argument.assign("  A = b \t");
  table.define(argument);
  EXPECT_EQ(argument.str(), "A = b");
}

TEST(MacroTable, LongDefinitionNames) {
  for (std::size_t length : {101u, 10000u}) {
    SCOPED_TRACE(length);
    MacroTable table;
    CountedString argument;
    argument.assign(std::string(length, 'n') + "=v");
    table.define(argument);
    const MacroNode* macro = table.lookup(std::string(length, 'n'));
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->value(), "v");
  }
}

TEST(MacroTable, SetLookupUndefine) {
  MacroTable table;
  table.set("A", Text("one"), false);
  table.set("A", Text("two"), false);
  EXPECT_EQ(table.count(), 1u);
  EXPECT_EQ(Render(table), "A=[two]");
  EXPECT_EQ(table.lookup("a"), nullptr);

  table.set("E", Text(""), false);
  ASSERT_NE(table.lookup("E"), nullptr);
  table.set("E", Text("x"), true);
  EXPECT_EQ(table.lookup("E")->value(), " x");

  table.set("W", Text("old \r\n\t"), false);
  table.set("W", Text("new"), true);
  EXPECT_EQ(table.lookup("W")->value(), "old new");

  table.set("N", Text("fresh"), true);
  EXPECT_EQ(table.lookup("N")->value(), "fresh");

  table.undefine("absent");
  table.undefine("E");
  EXPECT_EQ(table.lookup("E"), nullptr);
  EXPECT_EQ(Render(table), "A=[two] W=[old new] N=[fresh]");
  table.undefine("A");
  table.undefine("N");
  EXPECT_EQ(table.first(), table.lookup("W"));
  EXPECT_EQ(table.last(), nullptr);
}

TEST(MacroTable, SetStringAndOwnValue) {
  MacroTable table;
  table.setString("%", "a.c", false);
  table.setString("%", "b.c", false);
  table.setString("%", "x", true);
  EXPECT_EQ(Render(table), "%=[b.c x]");
  // A macro given its own value: the text must survive the value being rebuilt, held in the
  // node and in a block of its own (past 24 characters of name and value) alike.
  MacroNode* m = table.lookup("%");
  const char* expected[] = {"b.c x b.c x", "b.c x b.c x b.c x b.c x",
                            "b.c x b.c x b.c x b.c x b.c x b.c x b.c x b.c x"};
  for (const char* value : expected) {
    table.setString("%", m->value(), true);
    EXPECT_EQ(m->value(), value);
    table.setString("%", m->value(), false);
    EXPECT_EQ(m->value(), value);
    EXPECT_EQ(m->name(), "%");
  }
  table.setString("%", m->value().substr(6, 3), false);
  EXPECT_EQ(Render(table), "%=[b.c]");
}

// Name and value together up to 24 characters stay in the node, longer ones go to a block; the
// edges of that choice, both ways.
TEST(MacroTable, ValuesOnBothSidesOfTheNodesRoom) {
  MacroTable table;
  const std::string name = "NAME";
  for (std::size_t size : {19u, 20u, 21u, 0u, 5000u, 20u, 21u, 1u}) {
    SCOPED_TRACE(size);
    std::string value(size, 'v');
    table.setString(name, value, false);
    EXPECT_EQ(table.lookup(name)->value(), value);
    EXPECT_EQ(table.lookup(name)->name(), name);
  }
  table.setString(name, "0123456789012345678", true);
  EXPECT_EQ(table.lookup(name)->value(), "v 0123456789012345678");
}

// A declaration's long name and value: used where they lie in place, else copied; a value
// appended to, or a source changed afterwards, never reaches another macro.
TEST(MacroTable, DeclarationsUseTheirTextOrACopy) {
  MacroTable table;
  std::string source = "IN_PLACE_NAME_OF_A_MACRO a value that stays";
  const std::string_view text = source;
  const std::string_view name = text.substr(0, 24), value = text.substr(25);
  table.declare(name, NameHash(name), value, false, true);
  MacroNode* inPlace = table.lookup(name);
  ASSERT_NE(inPlace, nullptr);
  EXPECT_EQ(inPlace->name().data(), name.data());
  EXPECT_EQ(inPlace->value().data(), value.data());

  std::string transient = "COPIED_NAME_OF_A_MACRO_X a value that is copied";
  const std::string_view copiedName = std::string_view(transient).substr(0, 24);
  table.declare(copiedName, NameHash(copiedName), std::string_view(transient).substr(25), false,
                false);
  const std::string copiedKey(copiedName);
  std::fill(transient.begin(), transient.end(), '#');
  EXPECT_EQ(Render(table),
            "IN_PLACE_NAME_OF_A_MACRO=[a value that stays] "
            "COPIED_NAME_OF_A_MACRO_X=[a value that is copied]");

  // Appended to, the macro takes a block of its own; given again in place, it uses the text.
  table.declare(name, NameHash(name), "and more", true, false);
  EXPECT_EQ(inPlace->value(), "a value that stays and more");
  EXPECT_NE(inPlace->name().data(), name.data());
  table.declare(name, NameHash(name), value, false, true);
  EXPECT_EQ(inPlace->value().data(), value.data());
  table.declare(copiedKey, NameHash(copiedKey), "short", false, true);
  EXPECT_EQ(table.lookup(copiedKey)->value(), "short");

  // Kept copies stay when the text the macros used goes.
  table.keepReferredTexts();
  std::fill(source.begin(), source.end(), '#');
  source = std::string(100, '-');
  EXPECT_EQ(Render(table),
            "IN_PLACE_NAME_OF_A_MACRO=[a value that stays] COPIED_NAME_OF_A_MACRO_X=[short]");
  EXPECT_EQ(table.count(), 2u);
}

// An ended node's room serves the next macro: a script that defines and undefines a macro in a
// loop does not grow the table.
TEST(MacroTable, TheRoomOfAnEndedNodeIsUsedAgain) {
  MacroTable table;
  table.setString("A", "1", false);
  const MacroNode* first = table.lookup("A");
  table.undefine("A");
  table.setString("B", std::string(100, 'b'), false);
  EXPECT_EQ(table.lookup("B"), first);
  table.remove(table.lookup("B"));
  EXPECT_EQ(table.append(7), first);
  EXPECT_EQ(first->data, 7u);
}

// A loop's words: the default delimiters of a text buffer, read from the first word again on
// every start, and none left once the macro has a new value.
TEST(MacroTable, WordsOfAValue) {
  MacroTable table;
  table.setString("A", std::string(5000, 'v'), false);
  table.setString("A", "one-two=three \"x y\" end", false);
  MacroNode* a = table.lookup("A");
  CountedString word;
  auto words = [&] {
    std::string all;
    table.startWords(a);
    while (table.readWord(a, word) != nullptr)
      all += "[" + word.str() + "]";
    return all;
  };
  EXPECT_EQ(words(), "[one][two=three][x y][end]");
  table.startWords(a);
  ASSERT_NE(table.readWord(a, word), nullptr);
  EXPECT_EQ(word.str(), "one");
  table.setString("A", "new words", true);
  EXPECT_EQ(table.readWord(a, word), nullptr);
  EXPECT_TRUE(word.empty());
  EXPECT_EQ(words(), "[one][two=three][x y][end][new][words]");
  // A macro that ends takes its cursor along: the next node made in its room has none.
  table.startWords(a);
  table.undefine("A");
  table.setString("B", "b", false);
  EXPECT_EQ(table.readWord(table.lookup("B"), word), nullptr);
  table.destroy();
  EXPECT_EQ(table.count(), 0u);
  EXPECT_EQ(table.first(), nullptr);
}

/// The answer of a walk along the list: the first node named `name`, or null.
const MacroNode* ScanFor(const MacroTable& table, std::string_view name) {
  for (const Node* node = table.first(); node != nullptr; node = node->next) {
    const auto* macro = static_cast<const MacroNode*>(node);
    if (macro->name() == name) return macro;
  }
  return nullptr;
}

// Random sequences of every operation that adds or removes nodes, duplicates made by `add` and
// `append` included; after each step every name is looked up and must give the node that the
// list walk gives.
TEST(MacroTable, IndexAnswersAsTheListWalk) {
  // A few names that differ little, and enough more that the index grows and its probe runs
  // meet and wrap around.
  std::vector<std::string> names = {"", "A", "a", "AB", "B", "%", "A B"};
  for (int n = 0; n < 80; ++n)
    names.push_back(std::string("N").append(std::to_string(n)));
  std::mt19937 random(7);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int sequence = 0; sequence < 20; ++sequence) {
    MacroTable table;
    CountedString argument;
    for (int step = 0; step < 400; ++step) {
      const std::string& name = names[pick(names.size())];
      switch (pick(10)) {
        case 0:
          table.set(name, Text("v"), pick(2) == 1);
          break;
        case 1:
          table.setString(name, "w", pick(2) == 1);
          break;
        case 2:
          table.undefine(name);
          break;
        case 3:
          table.add(name, Text("dup"));
          break;
        case 4:
          table.append(static_cast<std::uint32_t>(step));
          break;
        case 5: {
          // Any node, not only the first of its name.
          std::size_t at = table.count() == 0 ? 0 : pick(table.count());
          Node* node = table.first();
          while (node != nullptr && at-- > 0)
            node = node->next;
          table.remove(node);
          break;
        }
        case 6:
          argument.assign(name + (pick(2) == 1 ? "+=" : "=") + (pick(3) == 0 ? "" : "d"));
          table.define(argument);
          break;
        case 7:
          if (pick(40) == 0) table.destroy();
          break;
        case 8:
          table.reserve(pick(300));
          break;
        default:
          table.lookup(name);
          break;
      }
      for (const std::string& n : names) {
        SCOPED_TRACE("sequence " + std::to_string(sequence) + " step " + std::to_string(step) +
                     " name [" + n + "]");
        ASSERT_EQ(table.lookup(n), ScanFor(table, n));
      }
    }
  }
}

// Enough names that the index grows many times, then removals all over it, then names again.
TEST(MacroTable, IndexHoldsManyNames) {
  MacroTable table;
  auto name = [](int n) { return std::string("M").append(std::to_string(n)); };
  for (int n = 0; n < 3000; ++n)
    table.setString(name(n), std::to_string(n), false);
  for (int n = 0; n < 3000; n += 3)
    table.undefine(name(n));
  for (int n = 0; n < 3000; n += 6)
    table.setString(name(n), "again", false);
  for (int n = 0; n < 3000; ++n) {
    SCOPED_TRACE(name(n));
    MacroNode* macro = table.lookup(name(n));
    ASSERT_EQ(macro, ScanFor(table, name(n)));
    if (n % 6 == 0) {
      ASSERT_NE(macro, nullptr);
      EXPECT_EQ(macro->value(), "again");
    } else if (n % 3 == 0) {
      EXPECT_EQ(macro, nullptr);
    } else {
      ASSERT_NE(macro, nullptr);
      EXPECT_EQ(macro->value(), std::to_string(n));
    }
  }
  EXPECT_EQ(table.lookup("M3000"), nullptr);
}

}  // namespace
}  // namespace vexor
