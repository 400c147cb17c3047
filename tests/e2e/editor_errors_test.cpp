// Each kind of error also as editors read it, on standard error after the designed report:
// "SCRIPT:LINE:COLUMN: error: MESSAGE" at the offending text (lines and byte columns from 1),
// "vexor: error: MESSAGE" for an error with no place in the script.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

/// The case's script, a file named as a user names a script.
constexpr const char* kScript = "build.vxr";

const std::vector<Case> kEditorErrors = {
    {.name = "a misspelt directive with the nearest keyword",
     .script = "[BUILD]\n<< message: one >>\n  << forech: ALL >>\n",
     .args = {kScript},
     .out = " one \r\n" + ScriptError(3, "Unknown command\r\n") + Summary(0, 0),
     .err = "build.vxr:3:6: error: unknown directive 'forech'; did you mean 'foreach'?\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "a word far from every keyword gets no hint",
     .script = "[BUILD]\n<<frobnicate>>\n",
     .args = {kScript},
     .out = ScriptError(2, "Unknown command\r\n") + Summary(0, 0),
     .err = "build.vxr:2:3: error: unknown directive 'frobnicate'\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "a call of a misspelt target with the nearest target",
     .script = "[BUILD]\n<< message: a >>\n#tset\n[test]\n",
     .args = {kScript},
     // The failed search leaves the cursor at the end, whose line the designed report names.
     .out = " a \r\n" + ScriptError(5, "Target not found :[tset]\r\n") + Summary(0, 0),
     .err = "build.vxr:3:2: error: target 'tset' not found; did you mean 'test'?\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "an unclosed macro reference in a line, at its dollar",
     .script = "[BUILD]\n<< message: x $(CC y >>\n",
     .args = {kScript},
     .out = ScriptError(2, "Error in macro: missing closing parenthesis\r\n") + " x $(CC y \r\n" +
            Summary(0, 0),
     .err = "build.vxr:2:15: error: macro reference '$(CC' has no closing parenthesis\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "a macro that refers to itself",
     .script = "[BUILD]\n<< message: x $(A) >>\n",
     .args = {kScript, "A=$(B)", "B=$(A)"},
     .out = ScriptError(2, "Recursive macro: A\r\n") + " x $(A) \r\n" + Summary(0, 0),
     .err = "build.vxr:2:15: error: macro 'A' refers to itself\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "a [MACROS] line without its equals sign, on its own line",
     .script = "[MACROS]\nA = 1\nB 2\n[BUILD]\n",
     .args = {kScript},
     .out = ScriptError(3, "expecting '=' or '+=' after macro declaration\r\n") + Summary(0, 0),
     .err = "build.vxr:3:3: error: expected '=', '+=' or '?=' after macro name 'B', found '2'\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "an unclosed reference in a [MACROS] value",
     .script = "[MACROS]\nA = x $(B\n[BUILD]\n",
     .args = {kScript},
     .out = ScriptError(3, "Error in macro: missing closing parenthesis\r\n") + Summary(0, 0),
     .err = "build.vxr:2:7: error: macro reference '$(B' has no closing parenthesis\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "an unclosed if points at the if, past a nested block that is closed",
     .script = "[BUILD]\n<< macro: X = 1 >>\n<< if X = 2 >>\n<< if X >>\n<< endif >>\n",
     .args = {kScript},
     .out = ScriptError(6, "Missing '<<endif>>'\r\n") + Summary(0, 0),
     .err = "build.vxr:3:4: error: 'if' without '<<endif>>'\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "an unclosed nested if points at the nested one",
     .script = "[BUILD]\n<< if X >>\n  << if Y >>\n",
     .args = {kScript},
     .out = ScriptError(4, "Missing '<<endif>>'\r\n") + Summary(0, 0),
     .err = "build.vxr:3:6: error: 'if' without '<<endif>>'\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "a condition without its operator, where the operator belongs",
     .script = "[BUILD]\n<< if X\n<< endif >>\n",
     .args = {kScript},
     .out = ScriptError(3, "Syntax error in <<if>>\r\n") + Summary(0, 0),
     .err = "build.vxr:2:8: error: expected '>' or '=' after 'X'\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "a missing close bracket at the end of the directive's line",
     .script = "[BUILD]\n<< parallel\n<< endparallel >>\n",
     .args = {kScript},
     .out = ScriptError(3, "Expecting '>'\r\n") + Summary(0, 0),
     .err = "build.vxr:2:12: error: expected '>' at the end of the line\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "an unclosed parallel block points at its parallel",
     .script = "[BUILD]\n<< message: a >>\n<< parallel >>\n<< message: b >>\n",
     .args = {kScript},
     .out = " a \r\n b \r\n" + ScriptError(5, "Missing '<<endparallel>>'\r\n") + Summary(0, 0),
     .err = "build.vxr:3:4: error: 'parallel' without '<<endparallel>>'\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "endparallel without parallel",
     .script = "[BUILD]\n<<endparallel>>\n",
     .args = {kScript},
     .out = ScriptError(2, "endparallel without parallel\r\n") + Summary(0, 0),
     .err = "build.vxr:2:3: error: 'endparallel' without '<<parallel>>'\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "a message never closed points at the message",
     .script = "[BUILD]\n<< message: a\nb\n",
     .args = {kScript},
     .out = ScriptError(4, "Syntax: << message/error: message to print >>\r\n") + Summary(0, 0),
     .err = "build.vxr:2:4: error: 'message' without its '>>'\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "an error the script raises, its lines joined",
     .script = "[BUILD]\n  << error: no compiler\n     found >>\n",
     .args = {kScript},
     .out = Verbatim(" no compiler\n     found ") + "\r\n" + Summary(0, 0),
     .err = "build.vxr:2:6: error: no compiler found\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "a macro directive without its equals sign",
     .script = "[BUILD]\n<< macro: X 1 >>\n",
     .args = {kScript},
     .out = ScriptError(2, "expecting '=' or '+=' after macro declaration\r\n") + Summary(0, 0),
     .err = "build.vxr:2:13: error: expected '=', '+=' or '?=' after macro name 'X', found '1'\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "a foreach over a macro that is not defined",
     .script = "[BUILD]\n<< foreach: SOURCES >>\n<< endfor >>\n",
     .args = {kScript},
     .out = ScriptError(2, "foreach iterator macro not defined :SOURCES\r\n") + Summary(0, 0),
     .err = "build.vxr:2:13: error: foreach list macro 'SOURCES' is not defined\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "a createfile of a section that is not there",
     .script = "[BUILD]\n<< createfile: gen.txt >>\n",
     .args = {kScript},
     .out = ScriptError(3, "Section read error: gen.txt") + Summary(0, 0),
     .err = "build.vxr:2:16: error: section 'gen.txt' is missing or cannot be read\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "a dependency that is not there, at its word",
     .script = "[BUILD]\n@out.o   in.c\necho no\n",
     .args = {kScript},
     .out = ScriptError(3, "Dependency file not found :in.c\r\n") + Summary(0, 0),
     .err = "build.vxr:2:10: error: dependency 'in.c' not found\r\n",
     .status = 1,
     .files = {{"out.o", ""}},
     .scriptFile = kScript},
    {.name = "a directive without its colon",
     .script = "[BUILD]\n<< depfile out.d >>\n",
     .args = {kScript},
     .out = ScriptError(2, "Syntax: << depfile: file >>\r\n") + Summary(0, 0),
     .err = "build.vxr:2:11: error: expected ':' after 'depfile'\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "the default script is named as vexor found it",
     .script = "[BUILD]\n<<forech: X>>\n",
     .out = ScriptError(2, "Unknown command\r\n") + Summary(0, 0),
     .err = "vexor:2:3: error: unknown directive 'forech'; did you mean 'foreach'?\r\n",
     .status = 1},
    {.name = "after -C the script is named from the directory entered",
     .script = "[BUILD]\n<<forech: X>>\n",
     .args = {"-C", "sub", kScript},
     .out = "vexor: Entering directory '" + InRunDir("sub") + "'\r\n" +
            ScriptError(2, "Unknown command\r\n") + Summary(0, 0) + "vexor: Leaving directory '" +
            InRunDir("sub") + "'\r\n",
     .err = "build.vxr:2:3: error: unknown directive 'forech'; did you mean 'foreach'?\r\n",
     .status = 1,
     .files = {{"sub/", ""}},
     .scriptFile = "sub/build.vxr"},
    // The system's words for the failed open differ by platform: this case runs on POSIX.
    {.name = "a fatal error in the script: the report, then the line at its place",
     .script = "[BUILD]\n<< message: a >>\n<< createfile: no/b.txt >>\n[no/b.txt]\nx\n",
     .args = {kScript},
     .out = " a \r\n",
     .err = "vexor: fatal error: File open failure (open(" + InRunDir("no/b.txt") +
            "): No such file or directory; script line 5)\r\n"
            "build.vxr:5:1: error: File open failure (open(" +
            InRunDir("no/b.txt") + "): No such file or directory)\r\n",
     .status = 255,
     .shell = Shell::kPosix,
     .scriptFile = kScript},
    {.name = "a missing target of the command line",
     .script = "[BUILD]\n[test]\n",
     .args = {kScript, "tset"},
     .out = kInternal + "Target not found [tset]\r\n" + Summary(0, 0),
     .err = "vexor: error: target 'tset' not found; did you mean 'test'?\r\n",
     .status = 1,
     .scriptFile = kScript},
    {.name = "no script to process",
     .out = kInternal + "No file to process!\r\n" + kUsage + Summary(0, 0),
     .err = "vexor: error: no script given, and none of 'vexor', '.vexor' and '.vexors' here\r\n",
     .status = 1,
     .scriptFile = ""},
    {.name = "a job count that is no number",
     .script = "[BUILD]\n",
     .args = {"-p:x"},
     .out = kInternal + "Bad job count\r\n" + Summary(0, 0),
     .err = "vexor: error: bad job count in '-p:x'\r\n",
     .status = 1},
    {.name = "-C as the last argument",
     .script = "[BUILD]\n",
     .args = {"-C"},
     .out = kInternal + "No directory after -C\r\n" + Summary(0, 0),
     .err = "vexor: error: '-C' without a directory\r\n",
     .status = 1},
};

// The rows give their expected text with one fixed line end for both platforms, whereas the test
// below compares the raw output itself and has to choose the line end. The table must stand above
// this line, which names it. InRunDir gets only a relative path there, because the rows are built
// before a case has run.
VEXOR_E2E_CASES(EditorErrors, kEditorErrors);

// A directory that cannot be entered is fatal before the script is read, with the system's
// reason: the call and the OS's own words.
TEST(EditorErrors, ADirectoryThatCannotBeEnteredNamesTheSystemsReason) {
  // The script is present and has its BUILD label, so the directory is the one thing that can go
  // wrong. No files entry creates "nowhere", unlike the "sub/" entry of the row that enters its
  // directory. The expected output and status are left out here, because the checks below make the
  // comparison on the outcome.
  const Case c = {.name = "-C nowhere", .script = "[BUILD]\n", .args = {"-C", "nowhere"}};
  // The run's directory outlives the call and its path comes back in o.dir, so removing it is left
  // to this test. Output, error text and status are held in the outcome and stay usable after the
  // directory is gone.
  const Outcome o = RunCase(c);
  // Standard error is compared here as vexor wrote it, with the platform's own line end. A fixed
  // "\r\n", as the table's rows have it, would not match on POSIX.
  const std::string eol = WindowsMode() ? "\r\n" : "\n";
  // The failing call differs by platform as well as the system's words, so the whole reason is
  // chosen at once. The argument appears as it was typed, "nowhere", and not as a full path; the
  // failed open in the createfile row shows the path inside the run directory instead.
  const std::string reason = WindowsMode() ? "SetCurrentDirectory(nowhere): File not found"
                                           : "chdir(nowhere): No such file or directory";
  // The overload taking an error code reports a failed removal here instead of throwing. An
  // exception would fail the test for a reason that has nothing to do with the error text, so the
  // code is never looked at.
  std::error_code ignored;
  // Cleaning up ahead of the checks is possible because they read only the strings and the number
  // in the outcome. A check on a file in the run directory, such as the one for out.txt in the
  // Fatal tests, would have to come before this line.
  std::filesystem::remove_all(o.dir, ignored);
  // Empty output shows how early the run ends: neither the "Entering directory" line nor a summary
  // is printed. The row that enters "sub" prints both, even though its script has an error.
  EXPECT_EQ(o.out, "");
  // A fatal error ends with the fixed status 255, as in the createfile row. The table's other
  // errors, after which the summary is still printed, give 1.
  EXPECT_EQ(o.status, 255);
  EXPECT_EQ(o.err, "vexor: fatal error: Cannot enter directory (" + reason + ")" + eol +
                       "vexor: error: Cannot enter directory (" + reason + ")" + eol);
}

}  // namespace
}  // namespace e2e
