#include "macros/macro_expansion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kit/run_fixture.h"
#include "kit/test_support.h"

namespace vexor {
namespace {

using Macros = std::vector<std::pair<std::string, std::string>>;

/// An empty script and the table holding `macros`, as an expansion finds them in a run.
void Prepare(kit::RunFixture& f, const Macros& macros) {
  f.LoadScript("");
  for (const auto& [name, value] : macros)
    f.run.MacroTable.setString(name, value, false);
}

const std::string kMissingParen =
    "Script Error at line:0\r\n\tError in macro: missing closing parenthesis\r\n";

std::string Recursive(const std::string& name) {
  return "Script Error at line:0\r\n\tRecursive macro: " + name + "\r\n";
}

struct Expansion {
  std::string text;
  std::string out;
  std::uint32_t errors;
  bool cursorAtEnd;
};

Expansion Expand(const Macros& macros, const std::string& input) {
  kit::RunFixture f;
  Prepare(f, macros);
  TextBuffer text;
  text.InsertString(input);
  // The cursor starts near the front, so on longer input cursorAtEnd holds only if ExpandMacros
  // moved it, also when the text has no reference to expand.
  text.MoveTo(1);
  ExpandMacros(f.run, text);
  return {std::string(text.View()), f.out.text, f.run.ErrorCount, text.AtEnd()};
}

// A name ends at the first ")", whatever stands before it. "$(A$(B))" therefore asks for "A$(B",
// which is undefined and vanishes, leaving ")". In "leftmost first" A puts "$(C" before "$(B)!",
// so the name becomes "C$(B" and only "!" is left.
TEST(ExpandMacros, Cases) {
  struct Case {
    const char* name;
    Macros macros;
    std::string input;
    std::string expected;
    std::string out = "";
  };
  // With A as "($$(A)B", the second A stands after a "$", a new context, so the text grows to
  // "($($$(A)BB". There "$$(A" is the next name; it is undefined, and "(BB" remains. When M is
  // "$$(M)", each step adds one "$": contexts 0 to 128 occur once each, and after 129 replacements
  // the capped count repeats 128, which is the cycle.
  const Case cases[] = {
      {"undefined vanishes, blank stays", {{"CFLAGS", "-O2"}}, "cl $(CFLAGS) $(SRC)", "cl -O2 "},
      {"value with a reference", {{"A", "$(B)"}, {"B", "x"}}, "[$(A)]", "[x]"},
      // A text of one reference, the commonest kind, with values that hold one or not.
      {"lone reference", {{"A", "$(B)"}, {"B", "(x)$"}}, "$(A)", "(x)$"},
      {"lone reference undefined", {}, "$(A)", ""},
      {"lone reference whose name holds a NUL",
       {{"A", "x"}},
       std::string("$(A\0)", 5),
       std::string("$(A\0)", 5),
       kMissingParen},
      {"missing parenthesis keeps the rest", {{"B", "b"}}, "a $(B) $(C", "a b $(C", kMissingParen},
      {"missing parenthesis after expanded text",
       {{"A", "x"}},
       "$(A)$(A) $(A$(A",
       "xx $(A$(A",
       kMissingParen},
      {"empty name", {}, "<$()>", "<>"},
      {"empty name defined", {{"", "e"}}, "<$()>", "<e>"},
      {"empty value", {{"E", ""}}, "<$(E)>", "<>"},
      {"dollar and digits", {}, "cost: $5 (net)", "cost: $5 (net)"},
      {"no reference", {{"A", "x"}}, "plain (A) $ A)", "plain (A) $ A)"},
      {"names do not nest", {{"A", "x"}, {"B", "y"}}, "$(A$(B))", ")"},
      {"blanks belong to the name", {{"CC", "cl"}, {" CC ", "sp"}}, "$(CC)$( CC )", "clsp"},
      {"case matters", {{"CC", "cl"}}, "$(cc)$(CC)", "cl"},
      {"leftmost first",  // A's "$(C" swallows the reference to B before B is expanded
       {{"A", "$(C"}, {"B", "b"}},
       "$(A)$(B)!",
       "!"},
      {"dollar before an inserted parenthesis", {{"A", "(B)"}, {"B", "x"}}, "$$(A)", "x"},
      {"value completes a reference", {{"A", "$(B"}, {"B", "b"}}, "$(A))", "b"},
      {"diamond", {{"A", "$(B)$(C)"}, {"B", "$(D)"}, {"C", "$(D)"}, {"D", "d"}}, "$(A)", "dd"},
      {"same macro in sequence",
       {{"A", "$(B)$(B)"}, {"B", "$(C)"}, {"C", "c"}},
       "$(A)$(A)",
       "cccc"},
      {"direct cycle", {{"A", "$(A)"}}, "x $(A) y", "x $(A) y", Recursive("A")},
      {"growing cycle",
       {{"CFLAGS", "$(CFLAGS) -O"}},
       "cl $(CFLAGS)",
       "cl $(CFLAGS) -O",
       Recursive("CFLAGS")},
      {"indirect cycle",
       {{"A", "a$(B)"}, {"B", "b$(C)"}, {"C", "c$(A)"}},
       "$(A)",
       "abc$(A)",
       Recursive("A")},
      {"cycle below a good macro",
       {{"TOP", "[$(A)]"}, {"A", "$(B)"}, {"B", "$(B)x"}},
       "$(TOP)",
       "[$(B)x]",
       Recursive("B")},
      // "$(" comes from A's value but "A)" from the text: A is not inside its own expansion,
      // and the second expansion runs out of ")".
      {"reference only partly from the value", {{"A", "$("}}, "$(A)A)", "$(", kMissingParen},
      // A "$" before a value that begins with "(" pairs with it into another reference: A met
      // again after a "$" is no cycle, and these expansions all end.
      {"dollar before the macro's own value", {{"A", "($$(A)B"}}, "$(A)", "(BB"},
      {"dollar from another expansion", {{"D", "$"}, {"M", "(M)"}}, "$(D)$(M)", "(M)"},
      {"run of dollars used up one by one", {{"D", "$$"}, {"M", "(M)"}}, "$(D)$(M)", "(M)"},
      {"dollars piled up and used up",
       {{"B", "(C)$$"}, {"C", "$(B)"}},
       "$(C)$(C)$(B))xA",
       "(C)(C)(C)" + std::string(14, '$') + ")xA"},
      {"cycle that piles up dollars",
       {{"M", "$$(M)"}},
       "$(M)",
       std::string(129, '$') + "$(M)",
       Recursive("M")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Expansion e = Expand(c.macros, c.input);
    EXPECT_EQ(e.text, c.expected);
    EXPECT_EQ(e.out, c.out);
    EXPECT_EQ(e.errors, c.out.empty() ? 0u : 1u);
    EXPECT_TRUE(e.cursorAtEnd);
  }
}

// Being used often is not being inside itself: the 5000 uses of X, and the 600 under two uses of
// M, stand side by side, so no X has another X in its chain.
TEST(ExpandMacros, ManyReferencesAreNoCycle) {
  // Thousands of references in one text, and a value holding hundreds of them.
  std::string text, many, expected;
  for (int i = 0; i < 5000; ++i)
    text += "$(X)";
  for (int i = 0; i < 300; ++i)
    many += "$(X)-";
  Expansion e = Expand({{"X", "x"}}, text);
  EXPECT_EQ(e.text, std::string(5000, 'x'));
  EXPECT_EQ(e.out, "");
  for (int i = 0; i < 300; ++i)
    expected += "x-";
  e = Expand({{"X", "x"}, {"M", many}}, "$(M)|$(M)");
  EXPECT_EQ(e.text, expected + "|" + expected);
  EXPECT_EQ(e.out, "");
}

// Each macro wraps the next one in "<" and ">"; M200 is undefined and vanishes, which leaves 200
// of each.
TEST(ExpandMacros, LongChainIsNoCycle) {
  Macros chain;
  for (int i = 0; i < 200; ++i) {
    std::string next = std::to_string(i + 1);
    chain.push_back({std::string("M").append(std::to_string(i)),
                     std::string("<$(M").append(next).append(")>")});
  }
  Expansion e = Expand(chain, "$(M0)");
  EXPECT_EQ(e.text, std::string(200, '<') + std::string(200, '>'));
  EXPECT_EQ(e.out, "");
  // M199 now leads back to M0 and loses its own brackets. The cycle shows only 200 macros deep,
  // with 199 brackets on each side and the repeated reference still in the text.
  chain.back().second = "$(M0)";
  e = Expand(chain, "$(M0)");
  EXPECT_EQ(e.text, std::string(199, '<') + "$(M0)" + std::string(199, '>'));
  EXPECT_EQ(e.out, Recursive("M0"));
}

TEST(ExpandMacros, LongNames) {
  for (std::size_t length : {129u, 12800u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    // The lone reference and the scan through a text.
    EXPECT_EQ(Expand({{name, "ok"}}, "$(" + name + ")").text, "ok");
    EXPECT_EQ(Expand({{name, "ok"}}, "<$(" + name + ")>").text, "<ok>");
  }
}

TEST(ExpandMacros, ErrorNamesTheScriptLine) {
  kit::RunFixture f;
  TextBuffer& script = f.LoadScript("first\nsecond\nthird $(X\n");
  // Find leaves the script's cursor on the third line. The text expanded is a separate buffer, so
  // the 3 in the report can come only from the script.
  script.Find("third");
  TextBuffer text;
  text.InsertString("$(X");
  ExpandMacros(f.run, text);
  EXPECT_EQ(f.out.text,
            "Script Error at line:3\r\n\tError in macro: missing closing parenthesis\r\n");
}

TEST(ExpandMacros, SeesValuesOfTheMoment) {
  kit::RunFixture f;
  f.LoadScript("");
  f.run.MacroTable.setString("V", "1", false);
  TextBuffer text;
  text.InsertString("$(V)");
  ExpandMacros(f.run, text);
  f.run.MacroTable.setString("V", "2", false);
  // The first expansion left the cursor after "1", so the new reference goes behind it: "1$(V)"
  // becomes "12", and the part already expanded keeps its old value.
  text.InsertString("$(V)");
  ExpandMacros(f.run, text);
  EXPECT_EQ(text.View(), "12");
}

// The expansion as first written: the scan starts again at the start of the text after every
// replacement, and every character's chain is kept in a vector beside the text. It gives up
// (nullopt) after `budget` replacements, so that a case which grows without end is left out.
std::optional<Expansion> LiteralExpand(const Macros& macros, const std::string& input, int budget) {
  kit::RunFixture f;
  Prepare(f, macros);
  TextBuffer text;
  text.InsertString(input);
  struct Chain {
    const MacroNode* macro;
    std::uint32_t context;
    std::uint32_t parent;
  };
  std::vector<Chain> chains{{nullptr, 0, 0}};
  std::vector<std::uint32_t> origin(input.size(), 0);
  CountedString name;
  for (int step = 0;; ++step) {
    if (step == budget) return std::nullopt;
    text.MoveToStart();
    std::uint32_t start = text.Find("$(");
    if (start == kNotFound) break;
    text.Advance(2);
    std::uint32_t close = text.Find(")");
    if (close == kNotFound) {
      f.run.ReportScriptError("Error in macro: missing closing parenthesis\r\n", 0, "");
      break;
    }
    text.CopyRangeTo(start + 2, close, name);
    const MacroNode* macro = f.run.MacroTable.lookup(name.view());
    std::uint32_t chain = origin[close];
    std::uint32_t context = 0;
    while (context < 128 && context < start && text.View()[start - 1 - context] == '$')
      ++context;
    bool cycle = false;
    for (std::uint32_t c = chain; c != 0 && macro != nullptr; c = chains[c].parent)
      cycle = cycle || (chains[c].macro == macro && chains[c].context == context);
    if (cycle) {
      f.run.ReportScriptError("Recursive macro: " + name.str() + "\r\n", 0, "");
      break;
    }
    origin.erase(origin.begin() + start, origin.begin() + close + 1);
    text.DeleteRange(start, close + 1);
    if (macro != nullptr && !macro->value().empty()) {
      chains.push_back({macro, context, chain});
      origin.insert(origin.begin() + start, macro->value().size(),
                    static_cast<std::uint32_t>(chains.size() - 1));
      text.InsertString(macro->value());
    }
  }
  text.MoveToEnd();
  return Expansion{std::string(text.View()), f.out.text, f.run.ErrorCount, text.AtEnd()};
}

// Random texts and tables over an alphabet dense in "$", "(" and ")", with NULs and names that
// hold parentheses or blanks: the expansion must give the literal rescan's text, output (errors
// and cycle reports) and fatal errors.
TEST(ExpandMacros, SameAsTheLiteralRescan) {
  const std::vector<std::string> names = {"A", "B", "C", "", "A)", " A", "$"};
  const std::string alphabet = "$$$((()))AB C";
  std::mt19937 random(11);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  auto piece = [&](std::size_t most) {
    std::string text;
    for (std::size_t n = pick(most + 1); n > 0; --n) {
      switch (pick(8)) {
        case 0:
        case 1:
        case 2:
          text += "$(" + names[pick(names.size())] + ")";
          break;
        case 3:
          text += "$$(";
          break;
        case 4:
          text += pick(6) == 0 ? std::string(1, '\0') : std::string(129, 'n');
          break;
        default:
          text += alphabet[pick(alphabet.size())];
          break;
      }
    }
    return text;
  };
  int compared = 0, cycles = 0, fatals = 0, skipped = 0;
  for (int round = 0; round < 20000; ++round) {
    Macros macros;
    for (std::size_t n = pick(7); n > 0; --n)
      macros.push_back({names[pick(names.size())], piece(6)});
    const std::string input = piece(10);
    SCOPED_TRACE("round " + std::to_string(round));
    std::string literalFatal = "none";
    std::optional<Expansion> literal;
    literalFatal = kit::FatalName([&] { literal = LiteralExpand(macros, input, 2000); });
    if (literalFatal == "none" && !literal) {
      ++skipped;
      continue;
    }
    std::optional<Expansion> fast;
    std::string fastFatal = kit::FatalName([&] { fast = Expand(macros, input); });
    ASSERT_EQ(fastFatal, literalFatal);
    if (literalFatal != "none") {
      ++fatals;
      continue;
    }
    ASSERT_EQ(fast->text, literal->text);
    ASSERT_EQ(fast->out, literal->out);
    ASSERT_EQ(fast->errors, literal->errors);
    ASSERT_TRUE(fast->cursorAtEnd);
    if (literal->out.find("Recursive") != std::string::npos) ++cycles;
    ++compared;
  }
  // The random cases reach every outcome often.
  EXPECT_GT(compared, 10000) << skipped << " cases grew past the budget";
  EXPECT_GT(cycles, 500);
  // Names of any length expand: nothing is fatal.
  EXPECT_EQ(fatals, 0);
}

}  // namespace
}  // namespace vexor
