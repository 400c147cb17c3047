/*
 * Runs small scripts through RunLines and checks what became of them: the command lines the host
 * recorded, the text sent to the output and the run's counters. Each script test builds its own
 * kit::RunFixture, sets the options, macros or error count it needs, and only then interprets the
 * script, directly with RunLines or through RunBody. Keyword recognition is checked alone, without
 * a run.
 */
#include "interpreter/target_interpreter.h"

#include <gtest/gtest.h>

#include "kit/run_fixture.h"

namespace vexor {
namespace {

// A word is cut at its first character that is no letter or digit, and what is left must match a
// keyword whole: "endif-whatever" gives "endif", while "if2" stays "if2" and "-if" leaves nothing,
// so both are kNone.
TEST(KeywordCode, LeadingLettersAndDigitsWithoutCase) {
  struct {
    const char* word;
    Keyword code;
  } cases[] = {
      {"createfile", Keyword::kCreateFile},
      {"DeleteFiles", Keyword::kDeleteFiles},
      {"else", Keyword::kElse},
      {"elseif", Keyword::kElseIf},
      {"endfor", Keyword::kEndFor},
      {"endif-whatever", Keyword::kEndIf},
      {"ERROR", Keyword::kError},
      {"foreach", Keyword::kForEach},
      {"IF", Keyword::kIf},
      {"macro", Keyword::kMacro},
      {"message", Keyword::kMessage},
      {"workingdir", Keyword::kWorkingDir},
      {"parallel", Keyword::kParallel},
      {"EndParallel", Keyword::kEndParallel},
      {"commandlog", Keyword::kCommandLog},
      {"depfile:", Keyword::kDepfile},
      {"deletefilez", Keyword::kNone},
      {"endparallels", Keyword::kNone},
      {"iffy", Keyword::kNone},
      {"if2", Keyword::kNone},
      {"", Keyword::kNone},
      {"-if", Keyword::kNone},
      {"els", Keyword::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(KeywordCode(c.word), c.code);
  }
}

TEST(RunLines, LineKinds) {
  kit::RunFixture b;
  b.RunBody(
      "  first\r\n"
      "; comment\r\n"
      "\t\r\n"
      "second, \r\n"
      "  more\\\r\n"
      "last\r\n"
      "[next]\r\n"
      "never\r\n");
  // The comma line is joined as it stands: its trailing blank and the next line's two leading ones
  // make three blanks before "more". The backslash is replaced by one blank before "last".
  EXPECT_EQ(b.host.launched,
            (std::vector<std::string>{"sh /c  first", "sh /c  second,   more last"}));
  EXPECT_EQ(b.run.ProcessCount, 2u);
  // The cursor rests on the "[" that ends the body, so "never" belongs to the next section.
  EXPECT_EQ(b.run.ScriptText().PeekChar(), static_cast<std::uint32_t>('['));
  EXPECT_EQ(b.out.text, "");
}

TEST(RunLines, ProcessErrorStopsUnlessIgnored) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore);
    kit::RunFixture f;
    // One exit code, for the first launch; with errors ignored "good" runs as well and adds no
    // second process error.
    f.host.exitCodes = {2};
    f.run.ShellPrefix.assign("sh /c ");
    f.run.RunOptions.IgnoreErrors = ignore;
    f.LoadScript("bad\r\ngood\r\n");
    RunLines(f.run);
    EXPECT_EQ(f.out.text, "Process Error :sh /c  bad\r\n");
    EXPECT_EQ(f.run.ProcessErrorCount, 1u);
    // ProcessErrorCount takes the failure either way; ErrorCount, which stops the lines after it,
    // takes it only when errors are not ignored.
    EXPECT_EQ(f.run.ErrorCount, ignore ? 0u : 1u);
    EXPECT_EQ(f.host.launched.size(), ignore ? 2u : 1u);
  }
}

TEST(RunLines, CdLinesChangeTheHostDirectory) {
  kit::RunFixture f;
  f.host.directories.insert("/work/sub");
  f.run.ShellPrefix.assign("sh /c ");
  f.LoadScript("Cd sub\r\nrun\r\ncd nodir\r\nnever\r\n");
  RunLines(f.run);
  EXPECT_EQ(f.host.cwd, "/work/sub");
  EXPECT_EQ(f.host.launched, std::vector<std::string>{"sh /c  run"});
  // A failed cd is reported as written, without the shell prefix, and stops the run as a failed
  // process does.
  EXPECT_EQ(f.out.text, "Process Error :cd nodir\r\n");
  EXPECT_EQ(f.run.ProcessCount, 1u);
  EXPECT_EQ(f.run.ErrorCount, 1u);
}

TEST(RunLines, NoExecuteEchoesOnly) {
  kit::RunFixture b;
  b.RunBody("cd sub\r\necho\r\n", RunFlags{.NoExecute = true, .Verbose = true});
  EXPECT_EQ(b.out.text, ">cd sub\r\n>echo\r\n");
  EXPECT_TRUE(b.host.launched.empty());
  // Under NoExecute a cd line is echoed like a command but leaves the directory alone.
  EXPECT_EQ(b.host.cwd, "/work");
}

TEST(RunLines, NulInACommandIsEchoedAsBlank) {
  // The explicit length of 10 carries the NUL in; from the literal alone the string would end
  // after "echo a".
  std::string script("echo a\0b\r\n", 10);
  kit::RunFixture b;
  b.RunBody(script, RunFlags{.NoExecute = true, .Verbose = true});
  EXPECT_EQ(b.out.text, ">echo a b\r\n");
}

TEST(RunLines, DoesNothingAfterAnError) {
  kit::RunFixture f;
  f.run.ErrorCount = 1;
  f.LoadScript("cmd\r\n");
  RunLines(f.run);
  EXPECT_TRUE(f.host.launched.empty());
}

// A loop over a list without words passes over its body as the body would run: the text of
// a message, error or macro directive spans lines, so an endfor inside it does not end the body.
TEST(RunLines, EmptyLoopPassesOverTextsThatSpanLines) {
  for (const char* keyword : {"message", "error", "macro"}) {
    SCOPED_TRACE(keyword);
    kit::RunFixture f;
    f.run.ShellPrefix.assign("sh /c ");
    f.run.MacroTable.setString("EMPTY", "", false);
    // Taking the inner "<< endfor" for the end of the body would leave "b >>" to be run as a
    // command before "after".
    std::string script = "<< foreach: EMPTY >>\r\n<< " + std::string(keyword) +
                         ": a\r\n<< endfor\r\nb >>\r\n<< endfor >>\r\nafter\r\n";
    f.LoadScript(script);
    RunLines(f.run);
    EXPECT_EQ(f.host.launched, std::vector<std::string>{"sh /c  after"});
    EXPECT_EQ(f.out.text, "");
    EXPECT_EQ(f.run.ErrorCount, 0u);
  }
}

// Target calls and loop passes share one nesting bound: a chain that reaches it runs, one
// more level is the error.
TEST(RunLines, CallDepthBound) {
  struct {
    const char* name;
    int calls;
    bool loop;  ///< a foreach in the deepest target
    std::string out;
  } cases[] = {
      {"calls up to the bound", 3, false, ""},
      {"one call past the bound", 4, false,
       "Script Error at line:7\r\n\tTarget calls nested too deeply :[T4]\r\n"},
      {"a loop's pass at the bound", 2, true, ""},
      {"a loop's pass past the bound", 3, true,
       "Script Error at line:7\r\n\tforeach loops nested too deeply\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    f.run.MaxCallDepth = 3;
    f.run.MacroTable.setString("ONE", "w", false);
    std::string script = "#T1\r\n";
    for (int call = 1; call <= c.calls; ++call) {
      script += "[T" + std::to_string(call) + "]\r\n";
      // Every target but the last calls the next one, so `calls` is the depth the chain asks for.
      if (call < c.calls) script += "#T" + std::to_string(call + 1) + "\r\n";
    }
    script += c.loop ? "<< foreach: ONE >>\r\ndeepest\r\n<< endfor >>\r\n" : "deepest\r\n";
    f.RunBody(script);
    EXPECT_EQ(f.out.text, c.out);
    EXPECT_EQ(f.host.launched.size(), c.out.empty() ? 1u : 0u);
  }
}

TEST(FetchCommandLine, LongCommandLineIsLaunchedWhole) {
  kit::RunFixture f;
  // This prefix has no blank at its end, so the single blank expected before the command is the
  // one put between the two.
  f.run.ShellPrefix.assign("sh -c");
  const std::string command(100000, 'x');
  f.LoadScript(command);
  RunLines(f.run);
  EXPECT_EQ(f.host.launched, (std::vector<std::string>{"sh -c " + command}));
  EXPECT_EQ(f.run.ErrorCount, 0u);
}

}  // namespace
}  // namespace vexor
