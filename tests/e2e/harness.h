#pragma once

// End-to-end runner: each case is a script, arguments, environment, the exact stdout bytes, the
// exit status and the files expected afterwards. The runner makes a fresh temporary directory,
// runs the built binary there and compares. With VEXOR_E2E_MODE=windows it runs vexor.exe
// (VEXOR_E2E_BINARY) under wine instead, with wine's own COMSPEC (cmd.exe); a case's own COMSPEC
// is then set in the wine prefix's registry for that run (wine ignores the Unix variable).

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/script_error.h"

namespace e2e {

/// Which command interpreter a case's command lines are written for.
enum class Shell { kAny, kPosix, kWindows };

struct File {
  std::string name;     ///< relative to the run's directory; a name ending in "/" is a directory
  std::string content;  ///< the bytes, for a file
};

struct Expect {
  std::string name;                    ///< relative to the run's directory
  std::optional<std::string> content;  ///< the exact bytes; nullopt: the file must be absent
};

struct Case {
  std::string name;
  std::string script = "";             ///< the script text, written to `scriptFile`
  std::vector<std::string> args = {};  ///< the arguments after the program name
  /// Expected stdout, vexor's own line ends written "\r\n" (LF natively, CR LF on Windows);
  /// use Summary() for the closing lines. In Windows mode a kAny case's lone LFs are expected
  /// as CR LF, as cmd.exe's echo ends its lines. See Verbatim() for bytes that stay as written.
  std::string out = "";
  /// Expected stderr, written as `out` is (vexor's own line ends as "\r\n"); nullopt: not
  /// compared.
  std::optional<std::string> err = std::nullopt;
  int status = 0;                ///< expected exit status
  std::vector<File> files = {};  ///< created before the run
  std::vector<Expect> after = {};
  Shell shell = Shell::kAny;
  std::string scriptFile = "vexor";  ///< the script's file name; empty: no script is written
  /// COMSPEC for the run: nullopt keeps the mode's interpreter, "" leaves it unset.
  std::optional<std::string> comspec = std::nullopt;
  std::string subdir = "";  ///< run in this subdirectory of the temporary directory
  /// A directory an earlier run left (Outcome::dir), for a run that follows it; empty: a fresh
  /// temporary directory. `files` and the script are written into it all the same.
  std::string dir = "";
  std::vector<std::string> env = {};  ///< NAME=value entries added to the run's environment
};

/// What a run gave.
struct Outcome {
  std::string out;  ///< stdout with the summary's time field masked as "TTTTTT"
  std::string err;
  int status = -1;
  std::string dir;  ///< the temporary directory (removed by the runner after checks)
};

/// True when running vexor.exe under wine.
bool WindowsMode();
/// Marks bytes of an expected stdout that must come as written, CR LF included: a message's
/// own line breaks, a command's CR. Elsewhere "\r\n" stands for vexor's line end.
std::string Verbatim(const std::string& bytes);
inline constexpr char kVerbatimOpen = '\x1e';
inline constexpr char kVerbatimClose = '\x1f';
/// Stands in an expected stdout for the absolute path of `relative` ("" or "a/b") in the case's
/// temporary directory, as vexor names it: "/tmp/vexor-e2e-x/a/b", under wine "Z:\tmp\...\a\b".
std::string InRunDir(const std::string& relative);
inline constexpr char kRunDirMark = '\x1c';
/// The closing summary as printed, time field masked.
std::string Summary(unsigned processes, unsigned processErrors);
using kit::ScriptError;

/// What the usage screen prints (-h, -?, and a run without a script).
inline const std::string kUsage =
    "\r\n vexor\r\n 1.0.006\r\n\r\n Usage: vexor [-bjnvis?h] [macro=value] [makefile[.vxr]]\r\n"
    "Default: looks for script file called \"vexor\" in current dir.\r\n\r\n"
    " Options:\r\n"
    "  -jtarget\t\ttarget entry point, default BUILD\r\n"
    "  -b\t\t\tbuild regardless of dependency dates\r\n"
    "  -n\t\t\tdisplay commands, no execution\r\n"
    "  -v\t\t\tverbose; displays extra information and warnings\r\n"
    "  -i\t\t\tdoes not stop after build errors\r\n"
    "  -? or -h\t\tdispaly help\r\n";

/// What --help prints after the usage screen.
inline const std::string kFurtherOptions =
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
    "  VEXOR_EXPLAIN\t\tany value: say on standard error why each @ line builds\r\n"
    "  VEXOR_STATUS\t\tthe terminal's status line, default \"[%f/%s] \"; empty: none\r\n";

/// What an internal error (a bad argument, a missing target, no script) starts with.
inline const std::string kInternal = "Internal Error\r\n\t";

/// The banner printed by -v and -n.
std::string Banner();
/// The interpreter's path and its switch as they stand in "Process Error :" lines.
std::string ShellPrefix();

/// Pointers to `words` ending in a null pointer, as posix_spawn takes argv and envp; valid while
/// `words` stays as it is.
std::vector<char*> NullTerminated(std::vector<std::string>& words);

/// The stdout a case of `shell` expects in this mode: its `out` with the line ends applied.
std::string ExpectedOut(const std::string& out, Shell shell = Shell::kAny);

/// The rows of `table` that run in this mode: a cmd.exe case only under wine, a POSIX shell
/// case only natively, so that a listing shows only what runs.
std::vector<Case> Runnable(std::span<const Case> table);

/// Runs one case and returns what it gave, leaving the directory in place.
Outcome RunCase(const Case& c);
/// Runs one case and checks stdout, status and the files of `after`.
void CheckCase(const Case& c);

/// Google Test glue: a table of cases becomes one parameterised suite.
class E2e : public ::testing::TestWithParam<Case> {};
std::string CaseName(const ::testing::TestParamInfo<Case>& info);
/// Shows a case by its name in test listings instead of its bytes.
inline void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace e2e

/// Declares a table of cases as the parameterised suite `suite`.
#define VEXOR_E2E_CASES(suite, table) \
  INSTANTIATE_TEST_SUITE_P(suite, E2e, ::testing::ValuesIn(::e2e::Runnable(table)), ::e2e::CaseName)
