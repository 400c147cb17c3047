/*
 * Runs small scripts to show how a depfile named by a directive adds inputs to the next dependency
 * line. The cases share one set of dated sources, headers and depfiles, and RunLines carries each
 * script through the directive, the check and the guarded command. A decision is visible twice: as
 * a command launched or passed over, and as the reason in the explanation text.
 */
#include "interpreter/depfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/target_interpreter.h"
#include "kit/run_fixture.h"
#include "kit/test_support.h"

namespace vexor {
namespace {

struct DepfileCase {
  const char* name;
  std::string script;
  std::vector<std::string> launched;
  std::string stderrLines = "";  ///< explanations, then notices, one a line
  std::string out = "";
  bool force = false;
};

// out.o (tick 10) from a.c (tick 5); old.h (tick 4) and new.h (tick 11) exist, gone.h does not.
TEST(DepfileTest, PrerequisitesAfterTheLinesWords) {
  // Here a.c at 5 passes and new.h at 11 is newer than out.o at 10, so new.h is the one that
  // decides.
  const std::string kNew = "out.o: a.c new.h\n";
  // The backslash carries the rule onto a second line, and "old.h:" is a rule without
  // prerequisites; both must parse, and nothing named here is newer than out.o.
  const std::string kOld = "out.o: a.c \\\n old.h\nold.h:\n";
  // Words on the line are checked before the depfile, so new.h written there decides and the
  // malformed bad.d gives no notice. A directive belongs to the depth of its own target: when the
  // caller of "#sub" gave it, the check inside sub is up to date, and the caller's check, made
  // afterwards, builds.
  const DepfileCase cases[] = {
      {"a newer prerequisite builds",
       "<< depfile: new.d >>\n@out.o a.c\ncc a.c\n",
       {" cc a.c"},
       "vexor explain: out.o: building, its depfile's prerequisite new.h (tick 11) is newer than "
       "out.o (tick 10)\n"},
      {"older prerequisites are up to date",
       "<< depfile: old.d >>\n@out.o a.c\ncc a.c\n",
       {},
       "vexor explain: out.o: up to date, no input is newer than out.o (tick 10)\n"},
      {"a missing depfile builds when the output is there",
       "<< depfile: none.d >>\n@out.o a.c\ncc a.c\n",
       {" cc a.c"},
       "vexor explain: out.o: building, its depfile none.d is missing\n"},
      {"a missing prerequisite builds instead of stopping",
       "<< depfile: gone.d >>\n@out.o a.c\ncc a.c\necho after\n",
       {" cc a.c", " echo after"},
       "vexor explain: out.o: building, its depfile's prerequisite gone.h is missing\n"},
      {"a malformed depfile builds, with a notice naming the position",
       "<< depfile: bad.d >>\n@out.o a.c\ncc a.c\n",
       {" cc a.c"},
       "vexor: depfile bad.d, line 2, column 6: missing ':' after the targets; building out.o\n"
       "vexor explain: out.o: building, its depfile bad.d cannot be read\n"},
      {"a depfile that is no regular file builds, with a notice naming it",
       "<< depfile: fifo.d >>\n@out.o a.c\ncc a.c\n",
       {" cc a.c"},
       "vexor: depfile fifo.d: not a regular file of at most 64 MiB; building out.o\n"
       "vexor explain: out.o: building, its depfile fifo.d cannot be read\n"},
      {"the JSON form",
       "<< depfile: cl.json >>\n@out.o a.c\ncc a.c\n",
       {" cc a.c"},
       "vexor explain: out.o: building, its depfile's prerequisite new.h (tick 11) is newer than "
       "out.o (tick 10)\n"},
      {"a later directive replaces the earlier one",
       "<< depfile: new.d >>\n<< DEPFILE: old.d >>\n@out.o a.c\ncc a.c\n",
       {},
       "vexor explain: out.o: up to date, no input is newer than out.o (tick 10)\n"},
      {"only the next dependency line reads it",
       "<< depfile: new.d >>\n@out.o a.c\ncc one\n@out.o a.c\ncc two\n",
       {" cc one"},
       "vexor explain: out.o: building, its depfile's prerequisite new.h (tick 11) is newer than "
       "out.o (tick 10)\n"
       "vexor explain: out.o: up to date, no input is newer than out.o (tick 10)\n"},
      {"the name is expanded",
       "<< macro: D = new >>\n<< depfile: $(D).d >>\n@out.o a.c\ncc a.c\n",
       {" cc a.c"},
       "vexor explain: out.o: building, its depfile's prerequisite new.h (tick 11) is newer than "
       "out.o (tick 10)\n"},
      {"a target's depfile ends with its body",
       "#sub\n@out.o a.c\ncc top\n[sub]\n<< depfile: new.d >>\n",
       {},
       "vexor explain: out.o: up to date, no input is newer than out.o (tick 10)\n"},
      {"a called target does not take its caller's depfile",
       "<< depfile: new.d >>\n#sub\n@out.o a.c\ncc top\n[sub]\n@out.o a.c\ncc sub\n",
       {" cc top"},
       "vexor explain: out.o: up to date, no input is newer than out.o (tick 10)\n"
       "vexor explain: out.o: building, its depfile's prerequisite new.h (tick 11) is newer than "
       "out.o (tick 10)\n"},
      {"a newer word on the line decides first",
       "<< depfile: bad.d >>\n@out.o new.h\ncc a.c\n",
       {" cc a.c"},
       "vexor explain: out.o: building, new.h (tick 11) is newer than out.o (tick 10)\n"},
      {"-b reads no depfile and takes it all the same",
       "<< depfile: bad.d >>\n@out.o a.c\ncc one\n@out.o a.c\ncc two\n",
       {" cc one", " cc two"},
       "vexor explain: out.o: building, -b ignores dates\n"
       "vexor explain: out.o: building, -b ignores dates\n",
       "",
       true},
      {"a missing word of the line stays an error",
       "<< depfile: old.d >>\n@out.o gone.c\ncc a.c\n",
       {},
       "/fixture/script.vxr:3:8: error: dependency 'gone.c' not found\n",
       "Script Error at line:4\r\n\tDependency file not found :gone.c\r\n"},
      {"the colon is required",
       "<< depfile new.d >>\n",
       {},
       "/fixture/script.vxr:2:11: error: expected ':' after 'depfile'\n",
       "Script Error at line:2\r\n\tSyntax: << depfile: file >>\r\n"},
      {"a file is required",
       "<< depfile: >>\n",
       {},
       "/fixture/script.vxr:2:13: error: expected a file name after 'depfile:'\n",
       "Script Error at line:2\r\n\tSyntax: << depfile: file >>\r\n"},
  };
  for (const DepfileCase& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    kit::LineSink errors;
    // One sink takes both streams, so the expected text also fixes their order: DepfileSaysBuild
    // gives its notice before CheckDependencies writes the explanation.
    f.run.Outputs.ExplainOut = f.run.Outputs.Notices = &errors;
    f.run.RunOptions.ForceBuild = c.force;
    f.host.PutAt("out.o", "", 10);
    // Older than out.o, so this word on the line never decides and the answer is left to the
    // depfile.
    f.host.PutAt("a.c", "", 5);
    f.host.PutAt("old.h", "", 4);
    f.host.PutAt("new.h", "", 11);
    // A depfile's own date is not compared with that of out.o; what counts are the times of the
    // files it names.
    f.host.PutAt("new.d", kNew, 1);
    f.host.PutAt("old.d", kOld, 1);
    // Since gone.h is never put on the host, this prerequisite is missing. That builds, while a
    // missing word on the line itself is an error.
    f.host.PutAt("gone.d", "out.o: a.c gone.h\n", 1);
    // The second line has a word but no colon, and the notice points just past its five
    // characters, at column 6.
    f.host.PutAt("bad.d", "out.o: a.c\nnew.h\n", 1);
    // The file needs a time to get past the test for a missing depfile; being special, it then
    // fails when read. That error has no line, so the notice gives no position.
    f.host.PutAt("fifo.d", "", 1);
    f.host.specialFiles.insert("/work/fifo.d");
    // Both includes are looked at in order: old.h at 4 passes, then new.h at 11 builds.
    f.host.PutAt("cl.json", R"({"Version":"1.1","Data":{"Includes":["old.h","new.h"]}})", 1);
    f.host.directories.insert("/work/sub");
    f.LoadScript("[BUILD]\n" + c.script);
    // Steps over the header, so the run starts at the case's first line.
    f.run.ScriptText().NextLine();
    RunLines(f.run);
    EXPECT_EQ(f.out.text, c.out);
    // The launched commands do not write out.o, which stays at 10. A second check that finds it up
    // to date therefore shows that the directive was used up, not that the first command renewed
    // the output.
    EXPECT_EQ(f.host.launched, c.launched);
    EXPECT_EQ(errors.text, c.stderrLines);
  }
}

}  // namespace
}  // namespace vexor
