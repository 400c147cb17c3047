// cmd.exe forms of the shell-dependent cases, and what only the Windows build can show: cmd.exe's
// path and exit codes in process errors, drive-qualified directories, CreateFile's view of a
// directory, file times set by cmd.exe, and console bytes passed through untouched. Expectations
// are what cmd.exe does under wine; every case runs only in Windows mode.

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

// The interpreter path that expected reports show unless a case names another. It is matched as
// text, so letter case counts: the COMSPEC case that sets the path ending in CMD.EXE passes that
// spelling to ProcessError, because the report is expected to repeat COMSPEC as given. It must
// stay above kWindows: both are built at start-up in the order they are defined, and the table's
// initializer calls ProcessError, whose default argument reads this string. Below the table it
// would be read before it is constructed.
const std::string kCmd = "C:\\windows\\system32\\cmd.exe";

/// The report of a failed command run by `shell`: its path, " /c ", a second blank, the command.
std::string ProcessError(const std::string& command, const std::string& shell = kCmd) {
  // The command goes in unquoted and unescaped, as the script line spells it, so
  // ProcessError("exit /b 3") gives "Process Error :C:\windows\system32\cmd.exe /c  exit /b 3" and
  // CR LF. A macro that could not be expanded stays in the text too: the case with "exit /b 4 $(X"
  // expects those very characters. An empty `shell` leaves "Process Error : /c  echo hi", the same
  // text that the case without COMSPEC writes out by hand. One call covers one command; with -i,
  // two failures in a row are two of these joined with nothing between them.
  return "Process Error :" + shell + " /c  " + command + "\r\n";
}

/// `count` macro definitions of A, the last one giving it the value "last".
std::vector<std::string> Definitions(std::size_t count) {
  // `count` must be at least 1: it is unsigned, so 0 would wrap round to the largest std::size_t
  // and the vector would throw std::length_error instead of being empty. Definitions(254) makes
  // 253 copies of "A=1" and Definitions(1000) makes 999, which leaves one place for the definition
  // added below. `count` is thus the number of arguments after the program name, not the number of
  // fillers. A `count` of 1 gives no filler, just the last definition.
  std::vector<std::string> args(count - 1, "A=1");
  // The last value differs from the others so that the output tells whether the tail of the
  // command line arrived. Both cases that use this print $(A) and expect "last": a later
  // definition has to win over an earlier one, and if the arguments past some limit were dropped,
  // A would still be 1 and the message would read "1". It has to be appended last, since a filler
  // after it would set A back to 1.
  args.push_back("A=last");
  return args;
}

// Summary's first number counts commands handed to the interpreter, even one that cannot start,
// and its second those that failed. A "cd " line is carried out by vexor and not counted, while a
// bare cd, or cd and a tab, is. So "cd /d sub", type, "cd /D" and a bare cd give Summary(2, 0).
// The status can exceed the failures: the broken macro adds one, giving 2 beside Summary(1, 1).
// The zero-byte script needs its length, 9 + 6 + 1 + 13 = 29, or the string would stop after "echo
// a". Designators must keep the order of Case's members.
const std::vector<Case> kWindows = {
    // A device opens but has no file times: it is there, with time 0.
    {.name = "the nul device as a dependency is never newer",
     .script = "[BUILD]\r\n@out.txt nul\r\necho build\r\necho after\r\n",
     .out = "after\r\n" + Summary(1, 0),
     .files = {{"out.txt", ""}},
     .shell = Shell::kWindows},
    {.name = "the nul device as a target is always older",
     .script = "[BUILD]\r\n@nul a.c\r\necho build\r\n<< if exists nul >>\r\necho there\r\n"
               "<< endif >>\r\n",
     .out = "build\r\nthere\r\n" + Summary(2, 0),
     .files = {{"a.c", ""}},
     .shell = Shell::kWindows},
    // Console bytes.
    {.name = "cmd output and vexor output interleave byte for byte",
     .script = "[BUILD]\r\n<<message:before>>\r\necho hello\r\ntype crlf.txt\r\ntype lf.txt\r\n"
               "<<message:after>>\r\n",
     .out = "before\r\nhello\r\none\r\ntwo\r\nbare\nline\nafter\r\n" + Summary(3, 0),
     .files = {{"crlf.txt", "one\r\ntwo\r\n"}, {"lf.txt", "bare\nline\n"}},
     .shell = Shell::kWindows},
    {.name = "verbose echo comes before the command's own output",
     .script = "[BUILD]\r\necho hello\r\necho \"a b\" & echo c\r\n",
     .args = {"-v"},
     .out = Banner() + ">echo hello\r\nhello\r\n>echo \"a b\" & echo c\r\n\"a b\" \r\nc\r\n" +
            Summary(2, 0),
     .shell = Shell::kWindows},
    {.name = "a continued line reaches cmd as one command",
     .script = "[BUILD]\r\necho a,\r\n   b\r\necho c \\\r\nd\r\n",
     .out = "a,    b\r\nc d\r\n" + Summary(2, 0),
     .shell = Shell::kWindows},

    // Exit codes and the exit status.
    {.name = "exit /b 3 is a process error that stops the target",
     .script = "[BUILD]\r\necho first\r\nexit /b 3\r\necho not reached\r\n",
     .out = "first\r\n" + ProcessError("exit /b 3") + Summary(2, 1),
     .status = 1,
     .shell = Shell::kWindows},
    {.name = "with -i a failed command is shown and the target goes on",
     .script = "[BUILD]\r\nexit /b 3\r\nexit /b 1\r\necho reached\r\n",
     .args = {"-i"},
     .out = ProcessError("exit /b 3") + ProcessError("exit /b 1") + "reached\r\n" + Summary(3, 2),
     .shell = Shell::kWindows},
    {.name = "the exit status counts errors: a macro error and the failed command it ran",
     .script = "[BUILD]\r\nexit /b 4 $(X\r\necho not reached\r\n",
     .out = "Script Error at line:2\r\n\tError in macro: missing closing parenthesis\r\n" +
            ProcessError("exit /b 4 $(X") + Summary(1, 1),
     .status = 2,
     .shell = Shell::kWindows},
    {.name = "a failing type is a process error",
     .script = "[BUILD]\r\ntype missing.txt\r\n",
     .out = ProcessError("type missing.txt") + Summary(1, 1),
     .status = 1,
     .shell = Shell::kWindows},

    // COMSPEC.
    {.name = "the interpreter is the one COMSPEC names",
     .script = "[BUILD]\r\necho ran\r\nexit /b 2\r\n",
     .out = "ran\r\n" + ProcessError("exit /b 2", "C:\\windows\\system32\\CMD.EXE") + Summary(2, 1),
     .status = 1,
     .shell = Shell::kWindows,
     .comspec = "C:\\windows\\system32\\CMD.EXE"},
    {.name = "a COMSPEC naming no program fails every command",
     .script = "[BUILD]\r\necho hi\r\n",
     .out = ProcessError("echo hi", "C:\\nowhere\\cmd.exe") + Summary(1, 1),
     .status = 1,
     .shell = Shell::kWindows,
     .comspec = "C:\\nowhere\\cmd.exe"},
    {.name = "without COMSPEC the line starts with /c and cannot start",
     .script = "[BUILD]\r\necho hi\r\n",
     .out = "Process Error : /c  echo hi\r\n" + Summary(1, 1),
     .status = 1,
     .shell = Shell::kWindows,
     .comspec = ""},

    // The "cd " line.
    {.name = "cd with a quoted drive path moves vexor and every later command",
     .script = "[BUILD]\r\ncd \"C:\\windows\"\r\ncd\r\n<<workingdir DIR>>\r\n<<message:$(DIR)>>\r\n"
               "type win.ini > nul\r\n",
     .out = "C:\\windows\r\nC:\\windows\r\n" + Summary(2, 0),
     .shell = Shell::kWindows},
    {.name = "cd with an unquoted drive path stops at the colon, and the rest is an error",
     .script = "[BUILD]\r\ncd C:\\windows\r\ntype marker.txt\r\n",
     .out = ScriptError(2, "Text after the directory of a cd line ::\\windows\r\n") + Summary(0, 0),
     .status = 1,
     .files = {{"C/marker.txt", "in C\r\n"}},
     .shell = Shell::kWindows},
    {.name = "cd /d is passed over as cmd.exe does",
     .script = "[BUILD]\r\ncd /d sub\r\ntype inner.txt\r\ncd /D \"C:\\windows\"\r\ncd\r\n",
     .out = "sub\r\nC:\\windows\r\n" + Summary(2, 0),
     .files = {{"sub/inner.txt", "sub\r\n"}},
     .shell = Shell::kWindows},
    {.name = "cd and more is an error, not a silent success",
     .script = "[BUILD]\r\ncd sub && echo unseen\r\necho not reached\r\n",
     .out = ScriptError(2, "Text after the directory of a cd line :&& echo unseen\r\n") +
            Summary(0, 0),
     .status = 1,
     .files = {{"sub/", ""}},
     .shell = Shell::kWindows},

    // Command lines as cmd.exe reads them.
    {.name = "a command that begins with a quote reaches cmd whole",
     .script = "[BUILD]\r\n\"C:\\windows\\system32\\cmd.exe\" /c echo \"a b\"\r\n"
               "\"C:\\windows\\system32\\cmd.exe\" /c exit 3\r\n",
     .args = {"-v", "-i"},
     .out = Banner() + ">\"C:\\windows\\system32\\cmd.exe\" /c echo \"a b\"\r\n\"a b\"\r\n" +
            ">\"C:\\windows\\system32\\cmd.exe\" /c exit 3\r\n" +
            ProcessError("\"C:\\windows\\system32\\cmd.exe\" /c exit 3") + Summary(2, 1),
     .shell = Shell::kWindows},
    {.name = "a zero byte in a command line is an error, not a shorter command",
     .script = std::string("[BUILD]\r\necho a\0b > out.txt\r\n", 29),
     .out = ScriptError(2, "Command line holds a zero byte\r\n") + Summary(0, 0),
     .status = 1,
     .after = {{"out.txt", std::nullopt}},
     .shell = Shell::kWindows},
    {.name = "CD in capitals changes directory; cd and a tab is an ordinary command",
     .script = "[BUILD]\r\nCD sub\r\ntype inner.txt\r\ncd\tdeeper\r\ntype inner.txt\r\n",
     .out = "sub\r\nsub\r\n" + Summary(3, 0),
     .files = {{"sub/inner.txt", "sub\r\n"}, {"sub/deeper/inner.txt", "deeper\r\n"}},
     .shell = Shell::kWindows},

    // What exists means.
    {.name = "exists sees files, not directories, while cmd sees both",
     .script = "[BUILD]\r\n<<if exists adir>>\r\n<<message:adir seen>>\r\n<<else>>\r\n"
               "<<message:adir missing>>\r\n<<endif>>\r\n<<if exists afile.txt>>\r\n"
               "<<message:afile seen>>\r\n<<endif>>\r\n<<if exists \"C:\\windows\">>\r\n"
               "<<message:C:\\windows seen>>\r\n<<endif>>\r\n"
               "<<if exists \"C:\\windows\\system32\\cmd.exe\">>\r\n<<message:cmd.exe seen>>\r\n"
               "<<endif>>\r\nif exist adir echo cmd sees adir\r\n",
     .out = "adir missing\r\nafile seen\r\ncmd.exe seen\r\ncmd sees adir\r\n" + Summary(1, 0),
     .files = {{"adir/", ""}, {"afile.txt", "x"}},
     .shell = Shell::kWindows},

    // File times of files cmd.exe wrote.
    {.name = "files written one after another by cmd are ordered by their times",
     .script = "[BUILD]\r\necho one> in.txt\r\necho two> out.txt\r\n@out.txt in.txt\r\n"
               "echo out.txt is up to date, not rebuilt\r\necho three> later.txt\r\n"
               "@out.txt in.txt later.txt\r\necho rebuilt after later.txt\r\n",
     .out = "rebuilt after later.txt\r\n" + Summary(4, 0),
     .after = {{"out.txt", "two\r\n"}, {"later.txt", "three\r\n"}},
     .shell = Shell::kWindows},
    {.name = "a copy keeps its source's time and is up to date",
     .script = "[BUILD]\r\necho one> in.txt\r\ncopy in.txt same.txt > nul\r\n@same.txt in.txt\r\n"
               "echo not rebuilt\r\n@same.txt in.txt gone.txt\r\necho gone.txt is looked at\r\n",
     .out = "Script Error at line:7\r\n\tDependency file not found :gone.txt\r\n" + Summary(2, 0),
     .status = 1,
     .after = {{"same.txt", "one\r\n"}},
     .shell = Shell::kWindows},

    // Generated files.
    {.name = "generated files are there for cmd and deleted at the end unless kept",
     .script = "[BUILD]\r\n<<createfile: gen.txt>>\r\n<<createfile: kept.txt, keep>>\r\n"
               "<<createfile: gone.txt>>\r\ntype gen.txt\r\ntype kept.txt\r\ndel gone.txt\r\n"
               "[gen.txt]\r\ngenerated by $(WHO)\r\n[kept.txt]\r\n<text>\r\nkept\r\n</text>\r\n"
               "[gone.txt]\r\ngone\r\n",
     .args = {"WHO=vexor"},
     .out = "generated by vexor\r\nkept" + Summary(3, 0),
     .after = {{"gen.txt", std::nullopt}, {"gone.txt", std::nullopt}, {"kept.txt", "kept"}},
     .shell = Shell::kWindows},
    {.name = "deletefiles removes them before the next command",
     .script = "[BUILD]\r\n<<createfile: gen.txt>>\r\nif exist gen.txt echo written\r\n"
               "<<deletefiles>>\r\nif exist gen.txt (echo still there) else (echo deleted)\r\n"
               "[gen.txt]\r\ntext\r\n",
     .out = "written\r\ndeleted\r\n" + Summary(2, 0),
     .after = {{"gen.txt", std::nullopt}},
     .shell = Shell::kWindows},
    {.name = "generated files are deleted where they were written, after a cd too",
     .script = "[BUILD]\r\n<<createfile: gen.txt>>\r\ncd sub\r\n<<createfile: gen.txt>>\r\n"
               "type ..\\gen.txt\r\n[gen.txt]\r\nx\r\n",
     .out = "x\r\n" + Summary(1, 0),
     .files = {{"sub/", ""}},
     .after = {{"gen.txt", std::nullopt}, {"sub/gen.txt", std::nullopt}},
     .shell = Shell::kWindows},

    // Text beyond ASCII is UTF-8 on both sides: arguments, file names, directories.
    {.name = "arguments are split at blanks with quotes grouping and arrive as UTF-8",
     .script = "[BUILD]\r\n<<message:[$(MSG)] [$(WHO)]>>\r\n",
     .args = {"MSG=hello  world", "WHO=J\xC3\xBCrgen"},
     .out = "[hello  world] [J\xC3\xBCrgen]\r\n" + Summary(0, 0),
     .shell = Shell::kWindows},
    {.name = "254 arguments after the program name are taken, the last one too",
     .script = "[BUILD]\r\n<<message:$(A)>>\r\n",
     .args = Definitions(254),
     .out = "last\r\n" + Summary(0, 0),
     .shell = Shell::kWindows},
    {.name = "1,000 arguments are all taken",
     .script = "[BUILD]\r\n<<message:$(A)>>\r\n",
     .args = Definitions(1000),
     .out = "last\r\n" + Summary(0, 0),
     .shell = Shell::kWindows},
    {.name = "the quotes of -j:\"two words\" are gone before the option reads its name",
     .script = "[BUILD]\r\necho build\r\n[two]\r\necho two\r\n[two words]\r\necho both\r\n",
     .args = {"-j:two words"},
     .out = "two\r\n" + Summary(1, 0),
     .shell = Shell::kWindows},
    {.name = "UTF-8 names reach the file system as the same names",
     .script = "[BUILD]\r\n<<if exists f\xC3\xBCr\\here.txt>>\r\n<<message:seen>>\r\n<<endif>>\r\n"
               "cd f\xC3\xBCr\r\ntype here.txt\r\n<<createfile: gr\xC3\xBC\xC3\x9F.txt, keep>>\r\n"
               "[gr\xC3\xBC\xC3\x9F.txt]\r\nhallo\r\n",
     .out = "seen\r\ndeep\r\n" + Summary(1, 0),
     .files = {{"f\xC3\xBCr/here.txt", "deep\r\n"}},
     .after = {{"f\xC3\xBCr/gr\xC3\xBC\xC3\x9F.txt", "hallo\r\n"}},
     .shell = Shell::kWindows},
};

// Hands the whole table to the harness, so a new case needs just a row above. In a row, `.files`
// is what the directory holds before the run, a name ending in a slash being a directory, and
// `.after` is what must be there afterwards, std::nullopt meaning no such file. The time cases
// lean on cmd.exe's habits: copy keeps the source's time, so equal times must count as up to date,
// and the missing gone.txt then shows that the guard is still examined. No blank stands before >
// because echo would write it into the file.
VEXOR_E2E_CASES(Windows, kWindows);

}  // namespace
}  // namespace e2e
