/*
 * Pins down when a dependency line makes its command run, on a fixture host whose files get chosen
 * times. The first three tests take one line at a time through CheckLine, which gathers the words
 * into run.DependencyText and asks CheckDependencies. The last two run whole scripts with
 * RunLines, so that commands and directives between two checks can change what the second one
 * sees. Table cases build their own RunFixture, while the lines of one script share its file-time
 * cache and its cursor.
 */
#include "interpreter/dependency_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/script_lines.h"
#include "interpreter/target_interpreter.h"
#include "kit/run_fixture.h"
#include "kit/test_support.h"

namespace vexor {
namespace {

// A file to put on the host before the check; a name the script uses but the list leaves out is a
// missing file.
struct Stamp {
  std::string name;
  std::uint64_t time;
};

// When `out` is not empty the case expects one script error and `build` is not compared, because
// callers look at ErrorCount before the answer.
struct DependencyCase {
  const char* name;
  const char* script;  ///< from the "@" on
  std::vector<Stamp> files;
  bool build;
  std::string out = "";
  bool force = false;
};

/// The dependency line at the cursor's "@", gathered as the interpreter gathers it, then
/// checked; the cursor ends at the start of the guarded line.
bool CheckLine(kit::RunFixture& f) {
  f.run.ScriptText().Advance(1);
  FetchLine(f.run, f.run.DependencyText);
  // The empty depfile name keeps DepfileSaysBuild out of the answer.
  return CheckDependencies(f.run, {});
}

// The low 32 bits of this value are all zero and those of the value one below are all set, so
// comparing only the low halves would reverse their order.
constexpr std::uint64_t k2Pow32 = std::uint64_t{1} << 32;

TEST(CheckDependenciesTest, AnswersFromTheFileTimes) {
  // The comparison is strict and goes left to right: with out at 10, an input at 10 passes and one
  // at 11 builds, and a newer word hides a missing one after it.
  const DependencyCase cases[] = {
      {"target newer", "@out a b\nnext", {{"out", 10}, {"a", 5}, {"b", 9}}, false},
      {"equal times are up to date", "@out a\nnext", {{"out", 10}, {"a", 10}}, false},
      {"one dependency newer", "@out a b\nnext", {{"out", 10}, {"a", 5}, {"b", 11}}, true},
      {"only a target", "@out\nnext", {{"out", 10}}, false},
      {"target missing, dependencies not looked at", "@out gone\nnext", {}, true},
      {"newer dependency before a missing one",
       "@out a gone\nnext",
       {{"out", 10}, {"a", 11}},
       true},
      {"nanoseconds apart",
       "@out a\nnext",
       {{"out", 1'700'000'000'000'000'000}, {"a", 1'700'000'000'000'000'001}},
       true},
      // Truncated to 32 bits, the dependency would look far newer than the target.
      {"all 64 bits compare", "@out a\nnext", {{"out", k2Pow32}, {"a", k2Pow32 - 1}}, false},
      {"commas separate words",
       "@lib x.o,y.o,z.o\nnext",
       {{"lib", 10}, {"x.o", 1}, {"y.o", 2}, {"z.o", 12}},
       true},
      {"continuation lines",
       "@out a,\n   b \\\n c\nnext",
       {{"out", 10}, {"a", 1}, {"b", 1}, {"c", 11}},
       true},
      {"macros are expanded", "@out $(OBJS)\nnext", {{"out", 10}, {"a.o", 1}, {"b.o", 11}}, true},
      {"quoted names keep blanks",
       "@\"my out\" \"a b\"\nnext",
       {{"my out", 10}, {"a b", 11}},
       true},
      {"drive letter splits the target",
       "@C:\\out a\nnext",
       {{"C", 10}, {"\\out", 1}, {"a", 1}},
       false},
      {"missing dependency",
       "@out a gone b\nnext",
       {{"out", 10}, {"a", 1}, {"b", 11}},
       false,
       "Script Error at line:2\r\n\tDependency file not found :gone\r\n"},
      {"no target",
       "@   \nnext",
       {},
       false,
       "Script Error at line:2\r\n\tComparing files must have a target\r\n"},
      {"-b looks at nothing", "@\nnext", {}, true, "", true},
      {"-b with a missing dependency", "@out gone\nnext", {{"out", 10}}, true, "", true},
  };
  for (const DependencyCase& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    // Gives two words from one macro: a.o at 1 passes, so the case builds only if b.o at 11 is
    // looked up as a name of its own.
    f.run.MacroTable.setString("OBJS", "a.o b.o", false);
    f.run.RunOptions.ForceBuild = c.force;
    for (const Stamp& s : c.files)
      f.host.PutAt(s.name, "", s.time);
    TextBuffer& script = f.LoadScript(c.script);
    bool build = CheckLine(f);
    EXPECT_EQ(f.out.text, c.out);
    EXPECT_EQ(f.run.ErrorCount, c.out.empty() ? 0u : 1u);
    if (c.out.empty()) {
      EXPECT_EQ(build, c.build);
    }
    // Holds after an error too: the check itself does not move the cursor off the guarded line.
    EXPECT_EQ(script.View().substr(script.Position()), "next");
  }
}

// The texts are compared whole, so they also show which word decided: with out at 10, b at 11 is
// named and c at 12 is not reached.
TEST(CheckDependenciesTest, ExplainsEachAnswerWhenAsked) {
  struct ExplainCase {
    const char* name;
    const char* script;
    std::vector<Stamp> files;
    std::string explained;
    bool force = false;
  };
  const ExplainCase cases[] = {
      {"missing output",
       "@out a\nnext",
       {{"a", 1}},
       "vexor explain: out: building, it does not exist\n"},
      {"the first newer input decides",
       "@out a b c\nnext",
       {{"out", 10}, {"a", 5}, {"b", 11}, {"c", 12}},
       "vexor explain: out: building, b (tick 11) is newer than out (tick 10)\n"},
      {"up to date",
       "@out a b\nnext",
       {{"out", 10}, {"a", 5}, {"b", 10}},
       "vexor explain: out: up to date, no input is newer than out (tick 10)\n"},
      {"forced by -b",
       "@out a\nnext",
       {},
       "vexor explain: out: building, -b ignores dates\n",
       true},
      {"an error explains nothing", "@out gone\nnext", {{"out", 10}}, ""},
  };
  for (const ExplainCase& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    kit::LineSink explained;
    f.run.Outputs.ExplainOut = &explained;
    // The forced case puts no files on the host, so an answer from dates would say that out does
    // not exist; the -b text shows that the option is tested first.
    f.run.RunOptions.ForceBuild = c.force;
    for (const Stamp& s : c.files)
      f.host.PutAt(s.name, "", s.time);
    TextBuffer& script = f.LoadScript(c.script);
    CheckLine(f);
    EXPECT_EQ(explained.text, c.explained);
    EXPECT_EQ(script.View().substr(script.Position()), "next");
  }
}

// The inputs are older than out, so no line stops early and its words are all looked up: 3 + 2 + 3
// = 8 lookups.
TEST(CheckDependenciesTest, AsksTheHostOncePerFile) {
  kit::RunFixture f;
  f.host.PutAt("out", "", 10);
  f.host.PutAt("a", "", 1);
  f.host.PutAt("h", "", 2);
  f.LoadScript("@out a h\n@out h\n@out a h\n");
  // Each check leaves the cursor on the "@" of the next line, where CheckLine needs it.
  for (int line = 0; line < 3; ++line)
    EXPECT_FALSE(CheckLine(f));
  // Eight lookups over three distinct names: the cache answers the other five.
  EXPECT_EQ(f.host.fileTimeCalls, 3u);
}

struct ChangeCase {
  const char* name;
  std::string script;
  std::vector<std::string> launched;  ///< the command lines run, in order
  bool noExecute = false;
};

// Every line that may change the files or the current directory makes the answers after it
// come from the host again: a stale answer would run or pass over the wrong line.
TEST(CheckDependenciesTest, SeesWhatTheRunChanged) {
  // In the first case a at 5 is older than out at 10, so "echo one" is passed over; the touch then
  // makes a newer, and "echo two" runs. A remembered 5 would pass over both.
  const ChangeCase cases[] = {
      {"a command that touches a dependency",
       "@out a\necho one\ntouch a\n@out a\necho two\n",
       {" touch a", " echo two"}},
      {"a command that creates the target",
       "@new a\necho one\ntouch new\n@new a\necho two\n",
       {" echo one", " touch new"}},
      {"a command that creates a file exists tests",
       "<< if exists new >>\necho one\n<< endif >>\ntouch new\n"
       "<< if exists new >>\necho two\n<< endif >>\n",
       {" touch new", " echo two"}},
      {"cd: relative names start elsewhere",
       "@out a\necho top\ncd sub\n@out a\necho sub\n",
       {" echo sub"}},
      {"createfile writes the target",
       "@gen a\necho one\n<< createfile: gen >>\n@gen a\necho two\n[gen]\nx\n",
       {" echo one"}},
      {"deletefiles removes the target",
       "<< createfile: gen >>\n@gen a\necho one\n<< deletefiles >>\n@gen a\necho two\n"
       "[gen]\nx\n",
       {" echo two"}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    f.host.PutAt("out", "", 10);
    f.host.PutAt("a", "", 5);
    f.host.directories.insert("/work/sub");
    // Under sub the dates are the other way round: out at 1 is older than a at 5, so the same
    // "@out a" builds after the cd.
    f.host.PutAt("/work/sub/out", "", 1);
    f.host.PutAt("/work/sub/a", "", 5);
    f.host.clock = 20;
    // Gives the touch command its effect on the host's files. Launched lines start with a blank,
    // so the prefix does too, and " touch a" leaves "a".
    f.host.onEnd = [&](const std::string& line) {
      const std::string touch = " touch ";
      if (line.rfind(touch, 0) == 0) f.host.Put(line.substr(touch.size()), "");
    };
    f.LoadScript(c.script);
    RunLines(f.run);
    EXPECT_EQ(f.out.text, "");
    EXPECT_EQ(f.host.launched, c.launched);
  }
}

// Under -n nothing runs, but the command shown stands for one that would have changed files.
TEST(CheckDependenciesTest, ForgetsAtEveryLineShownUnderNoExecute) {
  kit::RunFixture f;
  f.run.RunOptions.NoExecute = f.run.RunOptions.Verbose = true;
  f.host.PutAt("out", "", 10);
  f.host.PutAt("a", "", 5);
  // Nothing really touches a, so it stays at 5 and the second echo is passed over as well; the
  // number of host calls is what tells a fresh answer from a remembered one.
  f.LoadScript("@out a\necho skipped\ntouch a\n@out a\necho skipped\n");
  RunLines(f.run);
  EXPECT_EQ(f.out.text, ">touch a\r\n");
  // Two names, each asked for on both dependency lines; with the times kept across the shown line
  // the count would be 2.
  EXPECT_EQ(f.host.fileTimeCalls, 4u);
}

}  // namespace
}  // namespace vexor
