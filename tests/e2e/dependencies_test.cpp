// "@" dependency lines: the answer from file times, the guarded line, -b and the errors.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

/// A command line giving `file` a fixed last-write time (seconds after midnight, fraction allowed).
std::string Touch(const std::string& file, const std::string& seconds) {
  // Touch("b.c", "04") gives the script line touch -d "2020-01-01 00:00:04" b.c, and no file
  // changes until the script runs it. The line is a command like any other, so each use adds one
  // to the count expected from Summary. The file name goes in unquoted and must be a single shell
  // word.
  return "touch -d \"2020-01-01 00:00:" + seconds + "\" " + file + "\r\n";
}

const std::vector<Case> kDependencies = {
    {.name = "target newer than its dependencies passes over the guarded line",
     .script = "[BUILD]\r\n" + Touch("out", "05") + Touch("a.c", "01") + Touch("b.c", "04") +
               "@out a.c b.c\r\necho build\r\necho after\r\n",
     .out = "after\n" + Summary(4, 0),
     .shell = Shell::kPosix},
    {.name = "equal times are up to date",
     .script = "[BUILD]\r\n" + Touch("out", "05") + Touch("a.c", "05") +
               "@out a.c\r\necho build\r\necho after\r\n",
     .out = "after\n" + Summary(3, 0),
     .shell = Shell::kPosix},
    {.name = "a dependency dated before 1970 is older",
     .script = "[BUILD]\r\ntouch out\r\ntouch -d 1960-01-01 a.c\r\n@out a.c\r\necho build\r\n",
     .out = Summary(2, 0),
     .shell = Shell::kPosix},
    {.name = "times compare to the nanosecond",
     .script = "[BUILD]\r\n" + Touch("out", "05.000000001") + Touch("a.c", "05.000000002") +
               "@out a.c\r\necho build\r\n",
     .out = "build\n" + Summary(3, 0),
     .shell = Shell::kPosix},
    {.name = "a newer dependency builds; a missing one after it is not looked at",
     .script = "[BUILD]\r\n" + Touch("out", "05") + Touch("a.c", "01") + Touch("b.c", "06") +
               "@out a.c,b.c,gone.c\r\necho build\r\necho after\r\n",
     .out = "build\nafter\n" + Summary(5, 0),
     .shell = Shell::kPosix},
    {.name = "a missing target builds whatever its dependencies",
     .script = "[BUILD]\r\n@out gone.c\r\necho build\r\n",
     .out = "build\n" + Summary(1, 0)},
    {.name = "a directory target counts as missing",
     .script = "[BUILD]\r\n@sub a.c\r\necho build\r\n",
     .out = "build\n" + Summary(1, 0),
     .files = {{"sub/", ""}, {"a.c", ""}}},
    {.name = "an up-to-date answer passes over the guarded line's continuation lines",
     .script = "[BUILD]\r\n" + Touch("out", "05") + Touch("a.c", "01") +
               "@out a.c\r\necho no,\r\n  echo no\r\necho after\r\n",
     .out = "after\n" + Summary(3, 0),
     .shell = Shell::kPosix},
    {.name = "the dependency line is expanded and may continue over lines",
     .script = "[MACROS]\r\nSRCS = a.c b.c\r\n[BUILD]\r\n" + Touch("out", "05") +
               Touch("a.c", "01") + Touch("b.c", "01") + Touch("c.c", "09") +
               "@out $(SRCS),\r\n   c.c\r\necho build $(SRCS)\r\n",
     .out = "build a.c b.c\n" + Summary(5, 0),
     .shell = Shell::kPosix},
    {.name = "a guarded line runs whatever its first character",
     .script = "[BUILD]\r\n@out\r\n[ -d . ] && echo bracket\r\n",
     .out = "bracket\n" + Summary(1, 0),
     .shell = Shell::kPosix},
    {.name = "-b builds without looking at any file",
     .script = "[BUILD]\r\n" + Touch("out", "05") + Touch("a.c", "01") +
               "@out a.c gone.c\r\necho build\r\n@\r\necho again\r\n",
     .args = {"-b"},
     .out = "build\nagain\n" + Summary(4, 0),
     .shell = Shell::kPosix},
    {.name = "a dependency line without a target",
     .script = "[BUILD]\r\necho one\r\n@  \r\necho no\r\n",
     .out = "one\n" + ScriptError(4, "Comparing files must have a target\r\n") + Summary(1, 0),
     .status = 1},
    {.name = "a missing dependency is reported on the line after the dependency line",
     .script = "[BUILD]\r\n@out a.c,\r\n gone.c b.c\r\necho no\r\n",
     .out = ScriptError(4, "Dependency file not found :gone.c\r\n") + Summary(0, 0),
     .status = 1,
     // Written in this order, out is never older than a.c.
     .files = {{"a.c", ""}, {"b.c", ""}, {"out", ""}}},
    // What a file's dependency lines learn lasts only until a command may have changed it.
    {.name = "a command that touches a dependency between two dependency lines is seen",
     .script = "[BUILD]\r\n" + Touch("out", "05") + Touch("a.c", "01") +
               "@out a.c\r\necho one\r\n" + Touch("a.c", "09") + "@out a.c\r\necho two\r\n",
     .out = "two\n" + Summary(4, 0),
     .shell = Shell::kPosix},
    {.name = "a target made by a command between two dependency lines is seen",
     .script = "[BUILD]\r\n@made a.c\r\necho one\r\necho x> made\r\n@made a.c\r\n"
               "echo two\r\n<< if exists made >>\r\necho three\r\n<< endif >>\r\n",
     .out = "one\nthree\n" + Summary(3, 0),
     .files = {{"a.c", ""}}},
    {.name = "a generated target is seen by the next dependency line, its deletion too",
     .script = "[BUILD]\r\n<< createfile: gen.txt >>\r\n@gen.txt a.c\r\necho one\r\n"
               "<< deletefiles >>\r\n@gen.txt a.c\r\necho two\r\n[gen.txt]\r\nx\r\n",
     .out = "two\n" + Summary(1, 0),
     .files = {{"a.c", ""}}},
    {.name = "after a cd the same names are other files",
     .script = "[BUILD]\r\n@a.c\r\necho one\r\ncd sub\r\n@a.c\r\necho two\r\n",
     .out = "two\n" + Summary(1, 0),
     .files = {{"a.c", ""}, {"sub/", ""}}},
};

// The last entries check that file knowledge is not kept too long. With out at 05 and a.c at 01
// the first line passes over "echo one"; the script then moves a.c to 09, so the second builds,
// and three touches plus "echo two" give 4. In the cd entry a.c exists at first and is missing
// inside sub, so only "echo two" runs; the cd itself is not counted, hence Summary(1, 0).
VEXOR_E2E_CASES(Dependencies, kDependencies);

/// Runs a case and removes its directory, for tests that look at its output only.
Outcome RunAndRemove(const Case& c) {
  // The outcome keeps the captured output, error text and status after the directory is gone, but
  // o.dir then names a path that callers must not use.
  Outcome o = RunCase(c);
  // Passing an error code selects the remove_all overload that reports failures through it instead
  // of throwing, so a failed cleanup does not fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(o.dir, ignored);
  return o;
}

// VEXOR_EXPLAIN: one line on standard error per dependency line says its answer and why, and
// standard output stays byte for byte what it is without it.
TEST(Explain, EachDependencyLineSaysWhyOnStandardError) {
  // GTEST_SKIP returns from the test body, so it has to come before the first run.
  if (WindowsMode()) GTEST_SKIP() << "touch -d sets the times";
  // The script starts without out, so the first answer is to build. It then dates out at 05
  // against a.c at 01, which is up to date, and finally a.c at 09.5, which builds again. Three
  // touches and two echoes make the 5 in the summary. Each run needs a directory without a
  // leftover out, or the first answer would change.
  Case c{.name = "explain",
         .script = "[BUILD]\r\n" + Touch("a.c", "01") + "@out a.c\r\necho build\r\n" +
                   Touch("out", "05") + "@out a.c\r\necho again\r\n" + Touch("a.c", "09.5") +
                   "@out a.c\r\necho newer\r\n",
         .shell = Shell::kPosix};
  // This baseline must run before the variable is set, since the same case object is changed and
  // reused below.
  Outcome plain = RunAndRemove(c);
  c.env = {"VEXOR_EXPLAIN=1"};
  Outcome explained = RunAndRemove(c);
  EXPECT_EQ(explained.status, 0);
  EXPECT_EQ(explained.out, plain.out);
  // Comparing with the plain run alone would pass if both runs were wrong in the same way, so the
  // text is also checked in full.
  EXPECT_EQ(explained.out, ExpectedOut("build\nnewer\n" + Summary(5, 0)));
  EXPECT_EQ(plain.err, "");
  // The whole error text is compared, so one extra line or a changed word fails. Times carry nine
  // decimals: the touch at 09.5 is reported as 00:00:09.500000000.
  EXPECT_EQ(explained.err,
            "vexor explain: out: building, it does not exist\n"
            "vexor explain: out: up to date, no input is newer than out (2020-01-01 "
            "00:00:05.000000000)\n"
            "vexor explain: out: building, a.c (2020-01-01 00:00:09.500000000) is newer than out "
            "(2020-01-01 00:00:05.000000000)\n");
  // The environment set above stays in the case, so this run explains its answers too.
  c.args = {"-b"};
  // All three dependency lines give the same reason, even the second, which was up to date without
  // -b, and no file times appear in the text.
  EXPECT_EQ(RunAndRemove(c).err,
            "vexor explain: out: building, -b ignores dates\n"
            "vexor explain: out: building, -b ignores dates\n"
            "vexor explain: out: building, -b ignores dates\n");
}

}  // namespace
}  // namespace e2e
