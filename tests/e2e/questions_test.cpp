// The questions vexor answers instead of running a target (--help, --version, --targets), and
// -C, which runs a script from another directory as if vexor had been started there.

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

// Heads the errors that have no script line to name, such as a bad argument or an unknown target.
// The cases append the message and its line end; the summary still follows, with zero counts, and
// the exit status is 1.
const std::string kInternal = "Internal Error\r\n\t";
// The complete standard output of --help, tabs and blank lines included, so a changed or added
// option in the program's screen must be changed here too. No banner or summary follows it. The
// version appears here as 1.0.006, while the --version case expects 1.0.6, so a new version number
// touches both places.
const std::string kHelp =
    "\r\n vexor\r\n 1.0.006\r\n\r\n Usage: vexor [-bjnvis?h] [macro=value] [makefile[.vxr]]\r\n"
    "Default: looks for script file called \"vexor\" in current dir.\r\n\r\n"
    " Options:\r\n"
    "  -jtarget\t\ttarget entry point, default BUILD\r\n"
    "  -b\t\t\tbuild regardless of dependency dates\r\n"
    "  -n\t\t\tdisplay commands, no execution\r\n"
    "  -v\t\t\tverbose; displays extra information and warnings\r\n"
    "  -i\t\t\tdoes not stop after build errors\r\n"
    "  -? or -h\t\tdispaly help\r\n"
    "\r\n Further options:\r\n"
    "  -p:N\t\t\trun up to N commands of a parallel block at once\r\n"
    "  -C:DIR, -C DIR\t\tchange into DIR first, as if started there\r\n"
    "  --targets\t\tlist the script's targets, one a line\r\n"
    "  --compdb[:FILE]\twrite compile_commands.json to standard output or FILE\r\n"
    "  --trace:FILE\t\tat the end, write the run's timeline as a Chrome trace to FILE\r\n"
    "  --timings:FILE\tat the end, write the run's timeline as an HTML page to FILE\r\n"
    "  --help\t\t\tthis screen\r\n"
    "  --version\t\tprint the version\r\n"
    "\r\n Environment:\r\n"
    "  COMSPEC\t\tthe command interpreter (POSIX: /bin/sh when unset)\r\n"
    "  VEXOR_JOBS\t\tthe default of -p\r\n"
    "  VEXOR_EXPLAIN\t\tany value: say on standard error why each @ line builds\r\n";

// Targets of every kind, and sections that are none: file contents, a text block, [MACROS].
const std::string kScript =
    "[MACROS]\r\nCC = cc\r\n[BUILD]\r\necho build > ran.txt\r\n<< message: hello >>\r\n"
    "<< createfile: gen.txt >>\r\n#lib\r\n[lib]\r\necho lib\r\n[gen.txt]\r\ncontent\r\n"
    "[notes.txt]\r\n<text>\r\n[inside]\r\n</text>\r\n[BUILD]\r\n[clean]\r\necho clean\r\n";

// Builds the line that a run with -C prints before everything else, even before an internal error.
// The path is given relative to the case's run directory, and InRunDir turns it into the form that
// is printed. Several -C options give a single line for the final directory: -C a with -c:b
// expects only "a/b".
std::string Entering(const std::string& relative) {
  return "vexor: Entering directory '" + InRunDir(relative) + "'\r\n";
}

// The counterpart of Entering, expected after the summary and also when the run fails. Both must
// be given the same path. The --targets case with -C expects neither line, so its output stays a
// plain list of names.
std::string Leaving(const std::string& relative) {
  return "vexor: Leaving directory '" + InRunDir(relative) + "'\r\n";
}

// An .after entry of std::nullopt expects the file to be absent, which is how the cases prove that
// no command ran. For kScript, --targets leaves out [gen.txt], since createfile names it,
// [notes.txt] and [inside], which belong to a text block, and the second [BUILD]. The --compdb
// case follows "cd sub" without running it: the entry's directory is sub, the command is cut
// before &&, and the link line gives no entry. A missing argument to -C ends with status 1, but a
// directory that can't be entered with 255.
const std::vector<Case> kQuestions = {
    {.name = "help prints the usage screen and the further options and runs nothing",
     .script = kScript,
     .args = {"--help"},
     .out = kHelp,
     .after = {{"ran.txt", std::nullopt}}},
    {.name = "help looks for no script and wins wherever it stands",
     .args = {"-h", "-x", "--help"},
     .out = kHelp,
     .scriptFile = ""},
    {.name = "version prints the project's version",
     .script = kScript,
     .args = {"-v", "--version"},
     .out = "vexor 1.0.6\r\n",
     .after = {{"ran.txt", std::nullopt}}},
    {.name = "other words that begin with two dashes stay unknown commands",
     .script = kScript,
     .args = {"--verbose"},
     .out = kInternal + "Unknown command\r\n" + Summary(0, 0),
     .status = 1},
    {.name = "targets lists each target once in script order and runs nothing",
     .script = kScript,
     .args = {"--targets", "-v"},
     .out = "BUILD\r\nlib\r\nclean\r\n",
     .after = {{"ran.txt", std::nullopt}, {"gen.txt", std::nullopt}}},
    {.name = "targets of the script the other arguments name",
     .script = kScript,
     .args = {"-j:lib", "other", "--targets"},
     .out = "release\r\ndebug\r\n",
     .files = {{"other.vxr", "[release]\r\n[debug]\r\n[release]\r\n"}}},
    {.name = "targets without a script prints nothing on standard output and fails",
     .args = {"--targets"},
     .status = 1,
     .scriptFile = ""},
    {.name = "C colon runs the script of that directory there",
     .args = {"-C:sub"},
     .out = Entering("sub") + "built\n" + Summary(1, 0) + Leaving("sub"),
     .files = {{"sub/vexor", "[BUILD]\r\necho built\r\n"}},
     .scriptFile = ""},
    {.name = "C takes the next argument, and names after it are relative to it",
     .args = {"-C", "sub", "-j:lib", "x"},
     .out = Entering("sub") + "in sub\n" + Summary(1, 0) + Leaving("sub"),
     .files = {{"sub/x.vxr", "[lib]\r\ncat here.txt\r\n"}, {"sub/here.txt", "in sub\n"}},
     .shell = Shell::kPosix,
     .scriptFile = ""},
    {.name = "several C combine, each from the one before, and files are generated there",
     .args = {"-C", "a", "-c:b"},
     .out = Entering("a/b") + Summary(0, 0) + Leaving("a/b"),
     .files = {{"a/b/vexor", "[BUILD]\r\n<< createfile: gen.txt, keep >>\r\n[gen.txt]\r\nx\r\n"}},
     .after = {{"a/b/gen.txt", "x\r\n"}, {"gen.txt", std::nullopt}},
     .scriptFile = ""},
    {.name = "the lines come before and after everything else, the banner and errors too",
     .args = {"-v", "-C:sub", "-j:none"},
     .out = Entering("sub") + kInternal + "Target not found [none]\r\n" + Banner() + Summary(0, 0) +
            Leaving("sub"),
     .status = 1,
     .files = {{"sub/vexor", "[BUILD]\r\n"}},
     .scriptFile = ""},
    {.name = "targets through C prints no directory lines",
     .args = {"--targets", "-C", "sub"},
     .out = "only\r\n",
     .files = {{"sub/vexor", "[only]\r\n"}},
     .scriptFile = ""},
    {.name = "compdb prints the compile lines of the target as JSON and runs nothing",
     .script = "[BUILD]\r\necho ran > ran.txt\r\ncd sub\r\ncc -O2 -c \"a b.c\" && touch ok\r\n"
               "cc -o app a.o\r\n<< createfile: gen.h >>\r\n[gen.h]\r\nint x;\r\n",
     .args = {"-v", "--compdb"},
     .out = "[\n  {\n    \"directory\": \"" + InRunDir("sub") +
            "\",\n    \"command\": \"cc -O2 -c \\\"a b.c\\\"\",\n    \"file\": \"a b.c\"\n  }\n]\n",
     .after = {{"ran.txt", std::nullopt}, {"gen.h", std::nullopt}, {"sub/gen.h", std::nullopt}},
     .shell = Shell::kPosix},
    {.name = "C as the last argument is an internal error",
     .script = kScript,
     .args = {"-C"},
     .out = kInternal + "No directory after -C\r\n" + Summary(0, 0),
     .status = 1},
    {.name = "a directory that cannot be entered is fatal",
     .script = kScript,
     .args = {"-C:missing"},
     .status = 255,
     .after = {{"ran.txt", std::nullopt}}},
};

VEXOR_E2E_CASES(Questions, kQuestions);

}  // namespace
}  // namespace e2e
