// Macros from the command line, the [MACROS] section and the macro directive, and their
// expansion in command lines. Most cases use -n, which shows each command line as expanded.

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

/// The -n output of the given command lines.
std::string Shown(const std::vector<std::string>& lines) {
  // The banner comes first because every caller passes -n, and such a run prints it ahead of the
  // command lines.
  std::string out = Banner();
  for (const std::string& line : lines)
    out += ">" + line + "\r\n";
  // The counts are zero because -n executes nothing, however many lines it shows. Cases that end
  // in an error can't use this helper, since the error text stands between the banner and the
  // summary; they spell the parts out.
  return out + Summary(0, 0);
}

const std::string kExpecting = "expecting '=' or '+=' after macro declaration\r\n";

const std::vector<Case> kCommandLine = {
    {.name = "definitions reach a running command",
     .script = "[BUILD]\r\necho $(CC) $(CFLAGS)\r\n",
     .args = {"CC=cl", "CFLAGS=-O2", "CFLAGS+=-W3"},
     .out = "cl -O2 -W3\n" + Summary(1, 0),
     .shell = Shell::kPosix},
    {.name = "definition forms",
     .script = "[BUILD]\r\nrun [$(X)] [$(A+B)] [$(GONE)] [$()] [$(cc)]\r\n",
     .args = {"-n", "X==y", "A+B=1", "GONE=1", "GONE=", "=e", "CC=cl"},
     .out = Shown({"run [=y] [1] [] [e] []"})},
    {.name = "values are stored as written and expanded where used",
     .script = "[BUILD]\r\nrun $(A)\r\n",
     .args = {"-n", "A=$(B)-x", "B=late"},
     .out = Shown({"run late-x"})},
    {.name = "a later definition wins, in argument order",
     .script = "[BUILD]\r\nrun $(A)\r\n",
     .args = {"A=1", "-n", "A=2"},
     .out = Shown({"run 2"})},
    {.name = "?= lets the command line win, in both places",
     .script = "[MACROS]\r\nCC ?= gcc\r\nLD?=ld\r\n[BUILD]\r\n<< macro: AR ?= ar >>\r\n"
               "<< macro: CFLAGS ?= -O2 >>\r\nrun $(CC) $(LD) $(AR) $(CFLAGS)\r\n",
     .args = {"-n", "CC=clang", "AR=llvm-ar"},
     .out = Shown({"run clang ld llvm-ar -O2"}),
     .err = ""},
    {.name = "a [MACROS] = that replaces a command-line value says so, once",
     .script = "[BUILD]\r\nrun $(CC) $(LD)\r\n[MACROS]\r\n\r\nCC = gcc\r\nCC = cc\r\n"
               "LD += -s\r\n",
     .args = {"-n", "CC=clang", "LD=ld"},
     .out = Shown({"run cc ld -s"}),
     .err = "vexor: CC=clang from the command line is replaced by [MACROS] line 5; use ?= to let "
            "the command line win\r\n"},
};
VEXOR_E2E_CASES(CommandLineMacros, kCommandLine);

// The section takes effect before the target runs, wherever it stands: several scripts put it
// after [BUILD], and an error in it keeps the target's first command from running. Unlike
// command-line values, these are expanded at the declaration, so B = $(A)+$(UNDEFINED) stays "1+"
// after A becomes 2. A trailing backslash joins the next line with one blank, a trailing comma
// with none. Text before a semicolon keeps its blank, giving "v ". A line whose first nonblank
// character is '[' ends the section, even without a closing bracket.
const std::vector<Case> kSection = {
    {.name = "section rules",
     .script = "[BUILD]\r\nrun $(CC) $(FLAGS) [$(SRC)] [$(LIST)] [$(C)] [$(E)] [$(GONE)]\r\n"
               "[MACROS]\r\n"
               "; a comment line\r\n"
               "CC = gcc\r\n"
               "FLAGS += -g\r\n"
               "SRC = a.c \\\r\n"
               "      b.c\r\n"
               "LIST = x,\r\n"
               "  ; skipped inside the value\r\n"
               "  y\r\n"
               "C=v ; comment kept apart\r\n"
               "E = ;\r\n"
               "GONE =\r\n",
     .args = {"-n", "CC=cl", "FLAGS=-O2", "GONE=1"},
     .out = Shown({"run gcc -O2 -g [a.c b.c] [x,y] [v ] [] []"})},
    {.name = "values are expanded once, when declared",
     .script =
         "[MACROS]\r\nA = 1\r\nB = $(A)+$(UNDEFINED)\r\nA = 2\r\n[BUILD]\r\nrun $(A) $(B)\r\n",
     .args = {"-n"},
     .out = Shown({"run 2 1+"})},
    {.name = "the section ends at the next bracket line",
     .script = "[MACROS]\r\nA = 1\r\n  [not a header\r\nB = 2\r\n[BUILD]\r\nrun $(A)$(B)\r\n",
     .args = {"-n"},
     .out = Shown({"run 1"})},
    {.name = "a comma on the script's last line ends the value",
     .script = "[BUILD]\r\nrun [$(L)]\r\n[MACROS]\r\nL = a,",
     .args = {"-n"},
     .out = Shown({"run [a,]"})},
    {.name = "a backslash on the script's last line is dropped",
     .script = "[BUILD]\r\nrun [$(L)]\r\n[MACROS]\r\nL = a \\\r\n",
     .args = {"-n"},
     .out = Shown({"run [a]"})},
    {.name = "a missing = stops the section and the target",
     .script = "[BUILD]\r\necho no\r\n[MACROS]\r\nA = 1\r\nB\r\n  2\r\nC = 3\r\n",
     .args = {},
     .out = ScriptError(6, kExpecting) + Summary(0, 0),
     .status = 1},
    {.name = "a single-quoted name lacks its =",
     .script = "[MACROS]\r\n'a b' = 1\r\n[BUILD]\r\necho no\r\n",
     .args = {},
     .out = ScriptError(2, kExpecting) + Summary(0, 0),
     .status = 1},
    {.name = "an expansion error names the line after the declaration",
     .script = "[MACROS]\r\nA = $(B\r\nC = 1\r\n[BUILD]\r\necho no\r\n",
     .args = {},
     .out = ScriptError(3, "Error in macro: missing closing parenthesis\r\n") + Summary(0, 0),
     .status = 1},
};
VEXOR_E2E_CASES(MacroSection, kSection);

const std::vector<Case> kDirective = {
    {.name = "the blank before >> is dropped and the rest of the line ignored",
     .script = "[BUILD]\r\n<< macro: OUT = $(NAME).exe >> ignored\r\nrun [$(OUT)]\r\n",
     .args = {"-n", "NAME=app"},
     .out = Shown({"run [app.exe]"})},
    {.name = "an expression against >> loses its last character",
     .script = "[BUILD]\r\n<< macro: X = abc>>\r\nrun [$(X)]\r\n",
     .args = {"-n"},
     .out = Shown({"run [ab]"})},
    {.name = "a>b deletes the macro",
     .script = "[BUILD]\r\n<< macro: X = a>b >>\r\nrun [$(X)]\r\n",
     .args = {"-n", "X=1"},
     .out = Shown({"run []"})},
    {.name = "an empty expression deletes the macro",
     .script = "[BUILD]\r\n<macro: X = >\r\nrun [$(X)]\r\n",
     .args = {"-n", "X=1"},
     .out = Shown({"run []"})},
    {.name = "+= appends with one blank",
     .script = "[BUILD]\r\n<< macro: F = -a >>\r\n<< macro: F += -b >>\r\n<< MACRO: G += g >>\r\n"
               "run [$(F)] [$(G)]\r\n",
     .args = {"-n"},
     .out = Shown({"run [-a -b] [g]"})},
    {.name = "values of the moment, between command lines",
     .script = "[BUILD]\r\n<< macro: A = 1 >>\r\n<< macro: B = $(A) >>\r\nrun $(A)$(B)\r\n"
               "<< macro: A = 2 >>\r\nrun $(A)$(B)\r\n",
     .args = {"-n"},
     .out = Shown({"run 11", "run 21"})},
    {.name = "a missing = stops the target",
     .script = "[BUILD]\r\necho one\r\n<< macro: X 1 >>\r\necho no\r\n",
     .args = {},
     .out = "one\n" + ScriptError(3, kExpecting) + Summary(1, 0),
     .status = 1,
     .shell = Shell::kPosix},
    {.name = "a missing > names the last line",
     .script = "[BUILD]\r\n<< macro: X = 1\r\necho no\r\n\r\n",
     .args = {},
     .out = ScriptError(5, "Syntax:  macro: macro [+]= expression \r\n") + Summary(0, 0),
     .status = 1},
    {.name = "an expansion error stores nothing and stops the target",
     .script = "[BUILD]\r\n<< macro: X = $(Y >>\r\nrun $(X)\r\n",
     .args = {"-n", "X=old"},
     .out = Banner() + ScriptError(2, "Error in macro: missing closing parenthesis\r\n") +
            Summary(0, 0),
     .status = 1},
};
VEXOR_E2E_CASES(MacroDirective, kDirective);

// Joins n copies of s; a count of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

// A reference to a macro already being expanded is left as written, and the error is printed
// before the line. With A=<$(B)> and B=$(A), $(A) becomes <$(B)> and then <$(A)>, where it stops;
// the single quotes in that script keep the shell from taking $(A) as a command substitution. That
// line still runs or is shown, but the next one does not. The last case guards against mistaking
// many references for a cycle: Y holds 50 x's, so 40 * 50 + 2000 gives the 4000 expected.
const std::vector<Case> kCycles = {
    {.name = "a definition that refers to itself",
     .script = "[BUILD]\r\nrun $(CFLAGS)\r\nrun no\r\n",
     .args = {"-n", "CFLAGS=$(CFLAGS)-O"},
     .out = Banner() + ScriptError(2, "Recursive macro: CFLAGS\r\n") + ">run $(CFLAGS)-O\r\n" +
            Summary(0, 0),
     .status = 1},
    {.name = "a cycle through other macros runs the line as far as it got",
     .script = "[BUILD]\r\necho '$(A)'\r\necho no\r\n",
     .args = {"A=<$(B)>", "B=$(A)"},
     .out = ScriptError(2, "Recursive macro: A\r\n") + "<$(A)>\n" + Summary(1, 0),
     .status = 1,
     .shell = Shell::kPosix},
    {.name = "a cycle in a [MACROS] value",
     .script = "[MACROS]\r\nB = $(A)\r\n[BUILD]\r\nrun no\r\n",
     .args = {"-n", "A=x$(A)"},
     .out = Banner() + ScriptError(3, "Recursive macro: A\r\n") + Summary(0, 0),
     .status = 1},
    {.name = "thousands of references are no cycle",
     .script = "[MACROS]\r\nY = " + Repeat("$(X)", 50) + "\r\n[BUILD]\r\nrun " +
               Repeat("$(Y)", 40) + Repeat("$(X)", 2000) + "\r\n",
     .args = {"-n", "X=x"},
     .out = Shown({"run " + std::string(4000, 'x')})},
};
VEXOR_E2E_CASES(MacroCycles, kCycles);

}  // namespace
}  // namespace e2e
