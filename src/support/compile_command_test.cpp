/*
 * Runs a table of command lines through RecogniseCompile and compares the answers as text. The
 * rows cover the accepted compilers, launchers and source endings, then the places where a line is
 * cut, and last the lines that must be refused. Command and file are compared together, so a row
 * shows both that the command keeps its quotes and that the file loses them.
 */
#include "support/compile_command.h"

#include <gtest/gtest.h>

#include <string>

namespace vexor {
namespace {

/// "command | file" for a compile, "-" for none.
std::string Render(std::string_view line) {
  std::optional<CompileCommand> compile = RecogniseCompile(line);
  // No row expects a compile that would render as a bare "-", so that text can stand for nullopt.
  return compile ? compile->command + " | " + compile->file : "-";
}

struct Case {
  const char* name;
  const char* line;
  const char* expected;
};

// Where a line is cut, `expected` holds the shortened command: "gcc -c x.c 2>&1 | tee log" ends
// before the "2", not at the pipe. In "ccache -c x.c" the launcher is skipped and "-c" is left in
// the program's place, so the line is refused. "echo hi && gcc -c x.c" is refused because only
// "echo hi" remains after the cut.
const Case kCases[] = {
    {"gcc", "gcc -O2 -Wall -c main.c -o main.o", "gcc -O2 -Wall -c main.c -o main.o | main.c"},
    {"cc with a folder", "/usr/bin/cc -c src/fmt.c", "/usr/bin/cc -c src/fmt.c | src/fmt.c"},
    {"each source ending", "c++ -c a.cc", "c++ -c a.cc | a.cc"},
    {".cpp", "g++ -c a.cpp", "g++ -c a.cpp | a.cpp"},
    {".cxx", "clang++ -c a.cxx", "clang++ -c a.cxx | a.cxx"},
    {".c++", "g++ -c a.c++", "g++ -c a.c++ | a.c++"},
    {".m", "clang -c a.m", "clang -c a.m | a.m"},
    {".mm", "clang++ -c a.mm", "clang++ -c a.mm | a.mm"},
    {"cl with /c", "cl /nologo /c main.cpp /Fomain.obj",
     "cl /nologo /c main.cpp /Fomain.obj | main.cpp"},
    {"cl.exe in quotes with blanks", "\"C:\\Program Files\\VC\\cl.exe\" /c x.c",
     "\"C:\\Program Files\\VC\\cl.exe\" /c x.c | x.c"},
    {"clang-cl", "clang-cl /c x.c", "clang-cl /c x.c | x.c"},
    {"a versioned driver", "gcc-12 -c x.c", "gcc-12 -c x.c | x.c"},
    {"a version with a dot", "clang-14.0 -c x.c", "clang-14.0 -c x.c | x.c"},
    {"a cross driver", "x86_64-w64-mingw32-gcc -c x.c", "x86_64-w64-mingw32-gcc -c x.c | x.c"},
    {"a versioned cross driver in capitals .EXE", "x86_64-w64-mingw32-g++-10.EXE -c x.cpp",
     "x86_64-w64-mingw32-g++-10.EXE -c x.cpp | x.cpp"},
    {"ccache first", "ccache gcc -c x.c", "ccache gcc -c x.c | x.c"},
    {"assignments, then distcc", "CCACHE_DIR=/tmp/c LANG=C distcc gcc -c x.c",
     "CCACHE_DIR=/tmp/c LANG=C distcc gcc -c x.c | x.c"},
    {"a quoted source with a blank", "gcc -c \"my file.c\"", "gcc -c \"my file.c\" | my file.c"},
    {"single quotes", "gcc -c 'a b.c'", "gcc -c 'a b.c' | a b.c"},
    {"nothing expanded", "gcc -c $SRC/x.c", "gcc -c $SRC/x.c | $SRC/x.c"},
    {"an option ending in .c is no source", "gcc -DNAME=a.c -c x.c", "gcc -DNAME=a.c -c x.c | x.c"},
    {"blanks at the ends", "  gcc -c x.c \t", "gcc -c x.c | x.c"},
    {"cut at a pipe", "gcc -c x.c 2>&1 | tee log", "gcc -c x.c | x.c"},
    {"cut at &&", "gcc -c x.c && echo done", "gcc -c x.c | x.c"},
    {"cut at ;", "gcc -c x.c; echo done", "gcc -c x.c | x.c"},
    {"cut at a redirection", "gcc -c x.c >log.txt", "gcc -c x.c | x.c"},
    {"cut before a descriptor's digits", "gcc -c x.c 2>errors", "gcc -c x.c | x.c"},
    {"digits inside a word stay", "gcc -c x.c -ox2>log", "gcc -c x.c -ox2 | x.c"},
    {"a quoted ; is no cut", "gcc -DSEP=\";\" -c x.c", "gcc -DSEP=\";\" -c x.c | x.c"},
    {"no -c: a link", "gcc -o app main.c", "-"},
    {"two sources", "gcc -c a.c b.c", "-"},
    {"no source", "gcc -c -", "-"},
    {"an object only", "gcc -c main.o", "-"},
    {"not a compiler", "echo -c x.c", "-"},
    {"a name that only ends like one", "mycc -c x.c", "-"},
    {"a linker", "ld -c x.c", "-"},
    {"a source after the cut", "echo hi && gcc -c x.c", "-"},
    {"launcher alone", "ccache -c x.c", "-"},
    {"only assignments", "CC=gcc", "-"},
    {"an empty line", "", "-"},
};

TEST(CompileCommandTest, Lines) {
  for (const Case& c : kCases) {
    // Names the row in a failure message; EXPECT_EQ lets the remaining rows run after a failure.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(c.line), c.expected);
  }
}

}  // namespace
}  // namespace vexor
