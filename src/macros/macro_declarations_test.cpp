/*
 * Runs ApplyMacroSection and MacroDirective on small scripts and compares the macro table, the
 * reported text and the script left after the cursor. The table-driven rows go through Declare,
 * which fills the table, loads the script, puts the cursor where the function expects it and
 * returns an Outcome for Check. The other tests drive a fixture by hand, to see where a stored
 * value lives, what a newly loaded script does to it, and how an earlier error or very long lines
 * are treated.
 */
#include "macros/macro_declarations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit/run_fixture.h"
#include "kit/test_support.h"

namespace vexor {
namespace {

using kit::Render;

using Macros = std::vector<std::pair<std::string, std::string>>;

const std::string kExpecting = "\r\n\texpecting '=' or '+=' after macro declaration\r\n";
const std::string kSyntax = "\r\n\tSyntax:  macro: macro [+]= expression \r\n";
const std::string kMissingParen = "\r\n\tError in macro: missing closing parenthesis\r\n";

// One row of a table test. With `out` and `rest` left at their defaults it expects no report and a
// cursor at the very end of the script, so such a row also checks that everything was read.
struct Case {
  const char* name;
  Macros before;
  std::string script;
  std::string table;  ///< "name=[value]" in creation order
  std::string out = "";
  std::string rest = "";  ///< the script from the cursor on, afterwards
};

// What a run left behind, held in strings of its own because the fixture is gone once Declare
// returns.
struct Outcome {
  std::string table, out, rest;
};

/// Runs `apply` on `script` with the cursor after the first `from` (on the line after it, or
/// on its first character when `onIt`).
template <typename Apply>
Outcome Declare(const Case& c, std::string_view from, bool onIt, Apply apply) {
  kit::RunFixture f;
  for (const auto& [name, value] : c.before)
    f.run.MacroTable.setString(name, value, false);
  TextBuffer& script = f.LoadScript(c.script);
  // Find leaves the cursor on the first match. From "[MACROS]" the NextLine below steps to the
  // first line of the section; on ":" it stays, so a directive row must have no colon before the
  // keyword's.
  EXPECT_NE(script.Find(from), kNotFound);
  if (!onIt) script.NextLine();
  apply(f.run);
  return {Render(f.run.MacroTable), f.out.text,
          std::string(script.View().substr(script.Position()))};
}

void Check(const Case& c, const Outcome& o) {
  EXPECT_EQ(o.table, c.table);
  EXPECT_EQ(o.out, c.out);
  EXPECT_EQ(o.rest, c.rest);
}

TEST(ApplyMacroSection, Cases) {
  // Words do not end at "?", so "AR?=ar" reads "AR?" and the "?" is taken off; in "A? = 1" no "="
  // follows directly and the name stays "A?". In "B ? = 2" the "?" is consumed and a blank found
  // where "=" must stand, so the cursor is left on that blank. The unclosed "$(NOPE" would be an
  // error if expanded: its row shows that a "?=" which stores nothing still reads past its lines.
  const Case cases[] = {
      {"spacing",
       {},
       "[MACROS]\r\nA = value\r\nB=value\r\n\tC   =   value  \r\n",
       "A=[value] B=[value] C=[value]"},
      {"append",
       {{"N", "x \r\n"}},
       "[MACROS]\r\nN += more\r\nM += new\r\nN+=last",
       "N=[x more last] M=[new]"},
      {"plain replaces a command-line value",
       {{"CC", "cl"}},
       "[MACROS]\r\nCC = gcc\r\n",
       "CC=[gcc]"},
      {"comment after a value keeps the blank",
       {},
       "[MACROS]\r\nA = x ; note\r\nB = ;only\r\n",
       "A=[x ] B=[]"},
      {"empty value deletes", {{"A", "1"}}, "[MACROS]\r\nA =  \t\r\nB = 2\r\n", "B=[2]"},
      {"comment lines and indentation", {}, "[MACROS]\r\n; A = 1\r\n  ;\r\n\r\n   B = 2", "B=[2]"},
      {"backslash joins with one blank",
       {},
       "[MACROS]\r\nSRC = a.c  \\\r\n    b.c\r\n",
       "SRC=[a.c b.c]"},
      {"comma joins directly",
       {},
       "[MACROS]\r\nSRC = a.c,\r\n    b.c, \\\r\n c.c\r\n",
       "SRC=[a.c,b.c, c.c]"},
      {"continuation passes empty and comment lines",
       {},
       "[MACROS]\r\nSRC = a.c \\\r\n\r\n ; skipped\r\n\t b.c ; tail\r\nX = 1",
       "SRC=[a.c b.c ] X=[1]"},
      {"continuation takes a [ line as text",
       {},
       "[MACROS]\r\nA = x,\r\n[BUILD]\r\nB = 1\r\n",
       "A=[x,[BUILD]] B=[1]"},
      {"mark against the comment continues",
       {},
       "[MACROS]\r\nA = x\\; c\r\n y\r\nB = 2",
       "A=[x y] B=[2]"},
      {"blank before the comment ends the value",
       {},
       "[MACROS]\r\nA = x \\ ; c\r\nB = 2",
       "A=[x \\ ] B=[2]"},
      {"section ends at an indented [",
       {},
       "[MACROS]\r\nA = 1\r\n  [oops\r\nB = 2\r\n",
       "A=[1]",
       "",
       "[oops\r\nB = 2\r\n"},
      {"last section ends at the end", {}, "[BUILD]\r\necho\r\n[MACROS]\r\nA = 1\r\n\r\n", "A=[1]"},
      {"double-quoted name", {}, "[MACROS]\r\n\"a b=c\" = 1\r\n", "a b=c=[1]"},
      {"= on a later line", {}, "[MACROS]\r\nA\r\n\r\n  = 1\r\n", "A=[1]"},
      {"value expanded when declared",
       {{"FLAGS", "-g"}},
       "[MACROS]\r\nFLAGS = $(FLAGS) -O2\r\nNEW = $(NEW) -x\r\nREF = $(FLAGS)\r\n",
       "FLAGS=[-g -O2] NEW=[ -x] REF=[-g -O2]"},
      // "?=" sets only a macro not defined yet; one defined as empty counts as defined.
      {"?= keeps a defined value",
       {{"CC", "clang"}, {"E", ""}},
       "[MACROS]\r\nCC ?= gcc\r\nE ?= x\r\nLD ?= ld\r\nAR?=ar\r\n",
       "CC=[clang] E=[] LD=[ld] AR=[ar]"},
      {"?= of a defined macro reads its continuation, expands nothing",
       {{"SRC", "x.c"}},
       "[MACROS]\r\nSRC ?= a.c \\\r\n $(NOPE\r\nB = 1\r\n",
       "SRC=[x.c] B=[1]"},
      {"?= with an empty value deletes nothing", {{"A", "1"}}, "[MACROS]\r\nA ?=\r\n", "A=[1]"},
      {"a ? apart from = belongs to no assignment",
       {},
       "[MACROS]\r\nA? = 1\r\nB ? = 2\r\n",
       "A?=[1]",
       "Script Error at line:3" + kExpecting,
       " = 2\r\n"},
      {"comma on the last line", {}, "[MACROS]\r\nA = x,", "A=[x,]"},
      {"backslash on the last line", {}, "[MACROS]\r\nA = x \\", "A=[x]"},
      {"continuation reaching the end", {}, "[MACROS]\r\nA = x,\r\n ; c\r\n\r\n", "A=[x,]"},
      {"backslash then only blank lines", {}, "[MACROS]\r\nA = x \\\r\n   \r\n", "A=[x]"},
      // A backslash trims the whole value so far: the blank a lone one leaves at the start
      // stays until the next backslash.
      {"lone backslash leaves a leading blank", {}, "[MACROS]\r\nA = \\\r\n x\r\n", "A=[ x]"},
      {"next backslash trims it", {}, "[MACROS]\r\nA = \\\r\n x \\\r\n y\r\n", "A=[x y]"},
      // Errors: the line is that of the character found instead of "=", or for a failed
      // expansion the line after the declaration; nothing after the error is read.
      {"missing =",
       {},
       "[MACROS]\r\nA = 1\r\nB 2\r\nC = 3\r\n",
       "A=[1]",
       "Script Error at line:3" + kExpecting,
       "2\r\nC = 3\r\n"},
      {"missing = found on a later line",
       {},
       "[MACROS]\r\nA\r\n\r\nB = 1\r\n",
       "",
       "Script Error at line:4" + kExpecting,
       "B = 1\r\n"},
      {"single-quoted name",
       {},
       "[MACROS]\r\n'a b' = 1\r\n",
       "",
       "Script Error at line:2" + kExpecting,
       "' = 1\r\n"},
      {"blank between + and =",
       {},
       "[MACROS]\r\nA + = 1\r\n",
       "",
       "Script Error at line:2" + kExpecting,
       " = 1\r\n"},
      {"expansion error",
       {},
       "[MACROS]\r\nA = 1\r\nB = $(A\r\nC = 3\r\n",
       "A=[1]",
       "Script Error at line:4" + kMissingParen,
       "C = 3\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Check(c, Declare(c, "[MACROS]", false, ApplyMacroSection));
  }
}

// A declaration whose value stands unchanged in the script uses it there (its name too), when
// the two need more room than the node has; any other value is a copy, and a short one is kept
// in the node.
TEST(ApplyMacroSection, AValueUnchangedIsUsedWhereItStandsInTheScript) {
  // These 27 characters are too many for the node even with "two", the shortest value used with
  // them; "LONG" and "short" need only 9.
  const std::string name = "A_MACRO_NAME_OF_SOME_LENGTH";
  struct Row {
    const char* name;
    std::string script;
    std::string macro;
    std::string value;
    bool inScript;
  };
  // A value is compared with the script from its start, over its own length. "value ; note" cut to
  // "value " still matches; "a bee c" differs from the "a $(B) " found there and is copied. A
  // continued value differs at its backslash, and an appended one is put together from two places.
  const Row rows[] = {
      {"plain", name + " = a value long enough\r\n", name, "a value long enough", true},
      {"comment cut", name + "=value ; note\r\n", name, "value ", true},
      {"if undefined", name + " ?= value\r\n", name, "value", true},
      {"given again", name + " = one\r\n" + name + " = two\r\n", name, "two", true},
      {"short", "LONG = short\r\n", "LONG", "short", false},
      {"expanded", "B = bee\r\n" + name + " = a $(B) c\r\n", name, "a bee c", false},
      {"continued", name + " = first \\\r\n second\r\n", name, "first second", false},
      {"appended", name + " = one\r\n" + name + " += two\r\n", name, "one two", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kit::RunFixture f;
    // A view of the buffer itself: its address range is what the checks below measure against,
    // which holds while the script is neither edited nor loaded again.
    const std::string_view text = f.LoadScript("[MACROS]\r\n" + row.script).View();
    f.run.ScriptText().NextLine();
    ApplyMacroSection(f.run);
    ASSERT_EQ(f.run.ErrorCount, 0u);
    const MacroNode* macro = f.run.MacroTable.lookup(row.macro);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->value(), row.value);
    // std::less and std::less_equal give a total order for pointers, where the built-in operators
    // leave the order unspecified for pointers into different objects, as with a copied value.
    auto inScript = [&](std::string_view part) {
      return std::less_equal<>()(text.data(), part.data()) &&
             std::less<>()(part.data(), text.data() + text.size());
    };
    EXPECT_EQ(inScript(macro->value()), row.inScript);
    EXPECT_EQ(inScript(macro->name()), row.inScript);
  }
}

// A script loaded again (as a test or a tool may) first gives the macros that use the old one
// copies of their own.
TEST(ApplyMacroSection, MacrosOutliveTheScriptTheyStoodIn) {
  kit::RunFixture f;
  f.LoadScript("[MACROS]\r\nA_MACRO_NAME_OF_SOME_LENGTH = a value long enough\r\n");
  f.run.ScriptText().NextLine();
  ApplyMacroSection(f.run);
  // Name and value are long enough to be left in the first script, whose text this load replaces
  // before Render reads them.
  f.LoadScript(std::string(4096, 'x'));
  EXPECT_EQ(Render(f.run.MacroTable), "A_MACRO_NAME_OF_SOME_LENGTH=[a value long enough]");
}

TEST(ApplyMacroSection, NothingIsStoredAfterAnEarlierError) {
  kit::RunFixture f;
  f.LoadScript("A = 1\r\n");
  // The declaration is still read; the check after its expansion returns before the value reaches
  // the table.
  f.run.ErrorCount = 1;
  ApplyMacroSection(f.run);
  EXPECT_EQ(f.run.MacroTable.count(), 0u);
}

TEST(ApplyMacroSection, LongNamesAndLines) {
  // Past what a name or one physical line once held, and a hundred times that.
  for (std::size_t length : {257u, 4097u, 409600u}) {
    SCOPED_TRACE(length);
    kit::RunFixture f;
    const std::string name(length, 'n'), value(length, 'v');
    f.LoadScript(name + " = " + value + "\r\n");
    ApplyMacroSection(f.run);
    const MacroNode* macro = f.run.MacroTable.lookup(name);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->value(), value);
  }
}

// The directive ends at the first ">" and its expression one character before it. "X = abc>>"
// therefore stores "ab"; "X = a>b >>" leaves a lone blank, which trims to nothing and deletes X.
// The search for ">" crosses line ends, so the multi-line value keeps its line break and tab.
TEST(MacroDirective, Cases) {
  // On success the cursor is on the next line, so a second directive stays unread in `rest`. After
  // an error it is where reading stopped: on the "1" found instead of "=", at the script's end
  // when no ">" was found, or on the ">" when the expansion failed.
  const Case cases[] = {
      {"blank before >> is dropped",
       {{"NAME", "app"}},
       "<< macro: OUT = $(NAME).exe >> ignored\r\nnext",
       "NAME=[app] OUT=[app.exe]",
       "",
       "next"},
      {"expression against >> loses its last character",
       {},
       "<< macro: X = abc>>\r\nnext",
       "X=[ab]",
       "",
       "next"},
      {"empty expression deletes", {{"OUT", "o"}}, "<< macro: OUT = >>\r\nnext", "", "", "next"},
      {"a>b deletes", {{"X", "x"}}, "<< macro: X = a>b >>\r\nnext", "", "", "next"},
      {"= right before >", {{"X", "x"}}, "<macro:X=>\r\nnext", "", "", "next"},
      {"append",
       {{"X", "x"}},
       "<< macro: X += y >>\r\n<< macro: X+=z >>\r\n",
       "X=[x y]",
       "",
       "<< macro: X+=z >>\r\n"},
      {"append to absent", {}, "<< macro: X += y >>", "X=[y]", "", ""},
      {"?= of a defined macro expands nothing",
       {{"X", "x"}},
       "<< macro: X ?= $(NOPE >>\r\n<< macro: Y?=y >>\r\n",
       "X=[x]",
       "",
       "<< macro: Y?=y >>\r\n"},
      {"?= of an absent macro", {}, "<< macro: Y ?= $(Z)y >>\r\n", "Y=[y]", "", ""},
      {"replace", {{"X", "x"}}, "<< macro: X = y >>\r\n", "X=[y]", "", ""},
      {"multi-line expression",
       {},
       "<< macro: L = a\r\n\tb >>\r\nnext",
       "L=[a\r\n\tb]",
       "",
       "next"},
      {"quoted name", {}, "<< macro: \"a b\" = 1 >>\r\n", "a b=[1]", "", ""},
      // A lone reference's value is stored from where it stands: in the macro being set, or in
      // another one while a new macro is made.
      {"own value", {{"X", "x"}}, "<< macro: X = $(X) >>\r\n", "X=[x]", "", ""},
      {"own value appended", {{"X", "x"}}, "<< macro: X += $(X) >>\r\n", "X=[x x]", "", ""},
      {"another's value into a new macro",
       {{"Y", "a long value beyond a node's own room"}},
       "<< macro: X = $(Y) >>\r\n",
       "Y=[a long value beyond a node's own room] X=[a long value beyond a node's own room]",
       "",
       ""},
      {"missing =",
       {{"X", "x"}},
       "line\r\n<< macro: X 1 >>\r\nnext",
       "X=[x]",
       "Script Error at line:2" + kExpecting,
       "1 >>\r\nnext"},
      {"missing >",
       {},
       "<< macro: X = 1\r\nnext\r\nlast",
       "",
       "Script Error at line:3" + kSyntax,
       ""},
      {"expansion error stores nothing",
       {{"X", "x"}},
       "line\r\n<< macro: X = $(A >>\r\nnext",
       "X=[x]",
       "Script Error at line:2" + kMissingParen,
       ">>\r\nnext"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Check(c, Declare(c, ":", true, MacroDirective));
  }
}

}  // namespace
}  // namespace vexor
