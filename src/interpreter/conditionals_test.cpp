/*
 * Checks how conditions are evaluated, how the next directive is found and how untaken branches
 * are skipped. Each test loads text that begins where the interpreter's cursor would stand, calls
 * one function and compares the text left after the cursor, which shows the line the run would
 * resume on. Conditions also have their result and error report compared. The tables share macros
 * defined beforehand, and a name such as NOPE is left undefined to make a condition false.
 */
#include "interpreter/conditionals.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/run_fixture.h"

namespace vexor {
namespace {

// A non-empty `out` marks a row as an error case; `result` and `rest` are then not compared.
struct ConditionCase {
  const char* name;
  const char* text;  ///< the script from just after the keyword
  bool result;
  std::string out = "";       ///< the error report, if any
  std::string rest = "next";  ///< the script from the cursor afterwards, when no error
};

class ConditionTest : public ::testing::Test {
 protected:
  // The values are chosen to overlap: "debug" begins DEBUG's value and is the whole value of both
  // MODE and SAME, while "de" is at once a macro name and a prefix of that value. EMPTY is defined
  // without text, which tells being defined from having a value.
  ConditionTest() {
    f.run.MacroTable.setString("DEBUG", "debug build", false);
    f.run.MacroTable.setString("MODE", "debug", false);
    f.run.MacroTable.setString("SAME", "debug", false);
    f.run.MacroTable.setString("de", "zzz", false);
    f.run.MacroTable.setString("EMPTY", "", false);
    f.host.Put("present.c", "");
  }

  // All rows of a test share one fixture, so the printed text and the error count are cleared
  // first; otherwise one error row would spoil the rows after it.
  void Check(const ConditionCase& c) {
    SCOPED_TRACE(c.name);
    f.out.text.clear();
    f.run.ErrorCount = 0;
    TextBuffer& script = f.LoadScript(c.text);
    bool result = EvaluateCondition(f.run);
    EXPECT_EQ(f.out.text, c.out);
    if (c.out.empty()) {
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(f.run.ErrorCount, 0u);
      // The cursor must be at the start of the next line, past whatever follows the closing ">".
      EXPECT_EQ(script.View().substr(script.Position()), c.rest);
    } else {
      EXPECT_EQ(f.run.ErrorCount, 1u);
    }
  }

  kit::RunFixture f;
};

// A bare name asks only whether the macro exists, so EMPTY holds. Macro names are matched with
// their case, so "debug" does not find DEBUG, while the word "exists" is recognised in any case. A
// "!" is taken before the first word, with or without blanks after it, and turns the result round
// in both forms.
TEST_F(ConditionTest, DefinedAndExists) {
  const ConditionCase cases[] = {
      {"defined", " DEBUG >> trailing text\nnext", true},
      {"undefined", " NOPE >>\nnext", false},
      {"negated undefined", " !NOPE >>\nnext", true},
      {"negated with blanks", " ! DEBUG>>\nnext", false},
      {"empty value is defined", " EMPTY >>\nnext", true},
      {"names keep their case", " debug >>\nnext", false},
      {"quoted name", " \"MODE\" >>\nnext", true},
      {"file exists", " exists present.c >>\nnext", true},
      {"exists ignores case", " EXISTS missing.c >>\nnext", false},
      {"negated exists", " !exists missing.c >>\nnext", true},
  };
  for (const ConditionCase& c : cases)
    Check(c);
}

// When the second word names a macro, whole values are compared; otherwise it is a prefix test. So
// DEBUG = debug holds, as "debug build" begins with "debug", but DEBUG = MODE fails, as "debug
// build" is not equal to "debug". Empty text would be a prefix of every value, so it is made to
// match an empty value only. An undefined first name makes the comparison false before any "!" is
// applied.
TEST_F(ConditionTest, Comparisons) {
  const ConditionCase cases[] = {
      {"prefix of the value", " DEBUG = debug >>\nnext", true},
      {"double equals", " DEBUG==debug>>\nnext", true},
      {"not a prefix", " DEBUG = build >>\nnext", false},
      {"case matters", " DEBUG = Debug >>\nnext", false},
      {"quoted text with a blank", " DEBUG = \"debug b\" >>\nnext", true},
      {"longer than the value", " MODE = debugger >>\nnext", false},
      {"macro name compares values", " MODE = SAME >>\nnext", true},
      // "de" is a prefix of MODE's value, but it names a macro, so the values are compared.
      {"macro name wins over text", " MODE = de >>\nnext", false},
      {"values differ", " DEBUG = MODE >>\nnext", false},
      {"undefined first operand", " NOPE = x >>\nnext", false},
      {"negated undefined first operand", " !NOPE = x >>\nnext", true},
      {"negated comparison", " !DEBUG = debug >>\nnext", false},
      {"empty text matches an empty value", " EMPTY = \"\" >>\nnext", true},
      {"empty text against a value", " DEBUG = \"\" >>\nnext", false},
  };
  for (const ConditionCase& c : cases)
    Check(c);
}

TEST_F(ConditionTest, SyntaxErrors) {
  const ConditionCase cases[] = {
      {"neither > nor =", " DEBUG x >>\nnext", false,
       "Script Error at line:0\r\n\tSyntax error in <<if>>\r\n"},
      {"comparison not closed", "\n DEBUG = x y >>\nnext", false,
       "Script Error at line:2\r\n\tExpecting '>'\r\n"},
      {"exists not closed", " exists a b >>\nnext", false,
       "Script Error at line:0\r\n\tExpecting '>'\r\n"},
      // The ">" is looked for after blanks and line breaks, on the line where the search stops.
      {"reported on a later line", " DEBUG = x\n\n y >>\nnext", false,
       "Script Error at line:3\r\n\tExpecting '>'\r\n"},
  };
  for (const ConditionCase& c : cases)
    Check(c);
}

// A loop reads its list's words through the macro's word cursor; a prefix test on that macro
// must not rewind it, or a loop whose body makes the test would never end.
TEST_F(ConditionTest, PrefixTestKeepsTheWordCursor) {
  MacroNode* macro = f.run.MacroTable.lookup("DEBUG");
  CountedString word;
  // Reading one word of "debug build" leaves the cursor before "build". Had the condition moved it
  // back to the start, the read after it would give "debug" again.
  f.run.MacroTable.startWords(macro);
  f.run.MacroTable.readWord(macro, word);
  f.LoadScript(" DEBUG = debug >>\n");
  EXPECT_TRUE(EvaluateCondition(f.run));
  ASSERT_NE(f.run.MacroTable.readWord(macro, word), nullptr);
  EXPECT_EQ(word.str(), "build");
}

// The cursor ends right after the keyword, so the caller can go on with the condition or the
// closing ">>". Blanks after "<<" are skipped and the keyword's case is ignored, though WorkText
// keeps the word as written: "<<  ELSE" gives kElse and "ELSE".
TEST(NextDirectiveTest, FindsTheNextKeywordAfterDoubleOpening) {
  struct {
    const char* name;
    const char* text;
    Keyword code;
    const char* word;
    const char* rest;
  } cases[] = {
      {"anywhere on a line", "echo x <<endif>> y\n", Keyword::kEndIf, "endif", ">> y\n"},
      {"single opening is passed over", "<if A>\n<<  ELSE >>\n", Keyword::kElse, "ELSE", " >>\n"},
      {"non-keyword word is passed over", "cat <<EOF\n<<elseif A>>\n", Keyword::kElseIf, "elseif",
       " A>>\n"},
      {"none left", "cat <<EOF\n<if A>\n", Keyword::kNone, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    TextBuffer& script = f.LoadScript(c.text);
    EXPECT_EQ(NextDirective(f.run), c.code);
    // With kNone there is no keyword to compare: WorkText may still hold the last word that was
    // passed over, such as "EOF".
    if (c.code != Keyword::kNone) {
      EXPECT_EQ(f.run.WorkText.view(), c.word);
    }
    EXPECT_EQ(script.View().substr(script.Position()), c.rest);
  }
}

// Which line the interpreter resumes on after an if, or after the end of a taken branch.
TEST(SkipTest, ResumesOnTheLineOfTheBranchTaken) {
  // In the nested row the inner if raises the depth to 2, so its else and its true elseif do not
  // end the skip. The inner endif brings the depth back to 1, and the else after it is the one
  // taken. In the last row " A >>" is passed over unread, since a branch was already taken.
  struct {
    const char* name;
    const char* text;  ///< from just after the keyword
    Keyword code;      ///< kIf: IfDirective; else EndOfBranch with this code
    const char* rest;
  } cases[] = {
      {"true if runs on", " A >>\nthen\n<<endif>>\n", Keyword::kIf, "then\n<<endif>>\n"},
      {"false if to else", " NOPE >>\nthen\n<<else>>\nelse\n<<endif>>\n", Keyword::kIf,
       "else\n<<endif>>\n"},
      {"false if to endif", " NOPE >>\nthen\n<<endif>> x\nafter\n", Keyword::kIf, "after\n"},
      {"false if to true elseif", " NOPE >>\n<<elseif NOPE>>\n<<elseif A>>\nthird\n<<endif>>\n",
       Keyword::kIf, "third\n<<endif>>\n"},
      {"nested blocks are passed whole",
       " NOPE >>\n<<if A>>\n<<else>>\n<<elseif A>>\n<<endif>>\n<<else>>\nouter\n<<endif>>\n",
       Keyword::kIf, "outer\n<<endif>>\n"},
      {"endif of a taken branch", ">>\nafter\n", Keyword::kEndIf, "after\n"},
      {"else of a taken branch passes elseif and else",
       ">>\nx\n<<elseif A>>\ny\n<<else>>\nz\n<<endif>>\nafter\n", Keyword::kElse, "after\n"},
      {"elseif of a taken branch counts nesting",
       " A >>\n<<if A>>\n<<endif>>\nx\n<<endif>>\nafter\n", Keyword::kElseIf, "after\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    f.run.MacroTable.setString("A", "1", false);
    TextBuffer& script = f.LoadScript(c.text);
    if (c.code == Keyword::kIf) {
      IfDirective(f.run);
    } else {
      EndOfBranch(f.run, c.code);
    }
    // No report may be printed, which also shows that every skip found its endif or branch before
    // the script ran out.
    EXPECT_EQ(f.out.text, "");
    EXPECT_EQ(script.View().substr(script.Position()), c.rest);
  }
}

TEST(SkipTest, MissingEndIfIsReportedAtTheEndOfTheScript) {
  for (Keyword code : {Keyword::kIf, Keyword::kElse}) {
    kit::RunFixture f;
    f.LoadScript(" NOPE >>\nx\n<<if A>>\n<<endif>>\ny");
    if (code == Keyword::kIf) {
      IfDirective(f.run);
    } else {
      EndOfBranch(f.run, code);
    }
    EXPECT_EQ(f.out.text, "Script Error at line:5\r\n\tMissing '<<endif>>'\r\n");
    EXPECT_EQ(f.run.ErrorCount, 1u);
  }
}

}  // namespace
}  // namespace vexor
