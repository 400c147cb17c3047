#include "interpreter/target_interpreter.h"

#include <gtest/gtest.h>

#include "kit/run_fixture.h"

namespace vexor {
namespace {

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

/// Runs `script` from its start with COMSPEC as "sh" and returns the launched lines.
struct Body : kit::RunFixture {
  explicit Body(std::string_view script, RunFlags flags = {}) {
    run.ShellPrefix.assign("sh /c ");
    run.RunOptions = flags;
    LoadScript(script);
    RunLines(run);
  }
};

TEST(RunLines, LineKinds) {
  Body b(
      "  first\r\n"
      "; comment\r\n"
      "\t\r\n"
      "second, \r\n"
      "  more\\\r\n"
      "last\r\n"
      "[next]\r\n"
      "never\r\n");
  EXPECT_EQ(b.host.launched,
            (std::vector<std::string>{"sh /c  first", "sh /c  second,   more last"}));
  EXPECT_EQ(b.run.ProcessCount, 2u);
  EXPECT_EQ(b.run.ScriptText().PeekChar(), static_cast<std::uint32_t>('['));
  EXPECT_EQ(b.out.text, "");
}

TEST(RunLines, ProcessErrorStopsUnlessIgnored) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore);
    kit::RunFixture f;
    f.host.exitCodes = {2};
    f.run.ShellPrefix.assign("sh /c ");
    f.run.RunOptions.IgnoreErrors = ignore;
    f.LoadScript("bad\r\ngood\r\n");
    RunLines(f.run);
    EXPECT_EQ(f.out.text, "Process Error :sh /c  bad\r\n");
    EXPECT_EQ(f.run.ProcessErrorCount, 1u);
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
  EXPECT_EQ(f.out.text, "Process Error :cd nodir\r\n");
  EXPECT_EQ(f.run.ProcessCount, 1u);
  EXPECT_EQ(f.run.ErrorCount, 1u);
}

TEST(RunLines, NoExecuteEchoesOnly) {
  Body b("cd sub\r\necho\r\n", RunFlags{.NoExecute = true, .Verbose = true});
  EXPECT_EQ(b.out.text, ">cd sub\r\n>echo\r\n");
  EXPECT_TRUE(b.host.launched.empty());
  EXPECT_EQ(b.host.cwd, "/work");
}

TEST(RunLines, NulInACommandIsEchoedAsBlank) {
  std::string script("echo a\0b\r\n", 10);
  Body b(script, RunFlags{.NoExecute = true, .Verbose = true});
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
    std::string script = "<< foreach: EMPTY >>\r\n<< " + std::string(keyword) +
                         ": a\r\n<< endfor\r\nb >>\r\n<< endfor >>\r\nafter\r\n";
    f.LoadScript(script);
    RunLines(f.run);
    EXPECT_EQ(f.host.launched, std::vector<std::string>{"sh /c  after"});
    EXPECT_EQ(f.out.text, "");
    EXPECT_EQ(f.run.ErrorCount, 0u);
  }
}

TEST(FetchCommandLine, LongProcessLineIsFatal) {
  kit::RunFixture f;
  f.run.ShellPrefix.assign("sh /c ");
  std::string script(1100, 'x');
  f.LoadScript(script);
  EXPECT_THROW(RunLines(f.run), FatalError);
}

}  // namespace
}  // namespace vexor
