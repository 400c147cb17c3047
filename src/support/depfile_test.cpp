/*
 * Feeds depfile texts to ReadDepfile and compares the prerequisites, or the error with its
 * position, as one string. Going through ReadDepfile also tests the choice between make rules and
 * JSON, which depends on the first non-blank byte. The tables go from whole compiler outputs to
 * single escapes and layouts, then to malformed make rules and the JSON form. Order matters in the
 * expected texts, since prerequisites are listed at their first mention.
 */
#include "support/depfile.h"

#include <gtest/gtest.h>

#include <string>

namespace vexor {
namespace {

using namespace std::string_literals;

/// The prerequisites one a line, or "error L:C message".
std::string Render(const DepfilePrerequisites& read) {
  // The error is looked at first because paths read before it may still be in the result.
  if (read.error) {
    return "error " + std::to_string(read.error->line) + ":" + std::to_string(read.error->column) +
           " " + read.error->message;
  }
  std::string text;
  for (const std::string& path : read.paths)
    text += path + "\n";
  return text;
}

// The texts are std::string rather than const char* so that a row can hold a NUL byte.
struct Case {
  const char* name;
  std::string depfile;
  std::string expected;
};

// What the compilers on this machine write (gcc 12, clang 14), for sources that include
// headers named with blanks, "$", "#", "(", ")", "@", "=", "+", "!" and ":".
const Case kCompilerOutputs[] = {
    {"gcc -MMD", "main.o: main.c a.h inc\\ dir/b\\ c.h p(1)@=+!.h d$$ol\\#h.h sub/e:f.h\n",
     "main.c\na.h\ninc dir/b c.h\np(1)@=+!.h\nd$ol#h.h\nsub/e:f.h\n"},
    {"gcc -MMD -MP: the empty rules add nothing",
     "main.o: main.c a.h inc\\ dir/b\\ c.h p(1)@=+!.h d$$ol\\#h.h sub/e:f.h\n"
     "a.h:\ninc\\ dir/b\\ c.h:\np(1)@=+!.h:\nd$$ol\\#h.h:\nsub/e:f.h:\n",
     "main.c\na.h\ninc dir/b c.h\np(1)@=+!.h\nd$ol#h.h\nsub/e:f.h\n"},
    {"gcc -MD with continuation lines",
     "small.o: main.c /usr/include/stdc-predef.h a.h /usr/include/stdio.h \\\n"
     " /usr/include/x86_64-linux-gnu/bits/libc-header-start.h \\\n"
     " /usr/include/features.h\n",
     "main.c\n/usr/include/stdc-predef.h\na.h\n/usr/include/stdio.h\n"
     "/usr/include/x86_64-linux-gnu/bits/libc-header-start.h\n/usr/include/features.h\n"},
    {"gcc: a target with a blank", "out\\ dir.o: small.c a.h\n", "small.c\na.h\n"},
    {"clang -MMD -MP: blank lines between the rules",
     "m2.o: main.c a.h inc\\ dir/b\\ c.h \\\n  /usr/include/stdio.h\n\na.h:\n\ninc\\ dir/b\\ "
     "c.h:\n\n"
     "/usr/include/stdio.h:\n",
     "main.c\na.h\ninc dir/b c.h\n/usr/include/stdio.h\n"},
    {"Windows paths: drive colons, backslash separators, CR LF, an escaped blank",
     "C:\\build\\main.obj: C:\\src\\main.c \\\r\n"
     "  C:\\Program\\ Files\\LLVM\\lib\\clang\\14\\include\\stddef.h \\\r\n"
     "  c\\:/msys64/mingw64/include/stdio.h\r\n",
     "C:\\src\\main.c\nC:\\Program Files\\LLVM\\lib\\clang\\14\\include\\stddef.h\n"
     "c:/msys64/mingw64/include/stdio.h\n"},
};

// With -MP the headers come again as targets of empty rules; they are in the expected lists only
// because the first rule named them as prerequisites. In the Windows row the colon of "C:\src"
// stays in the word, as no blank or line end follows it.
TEST(DepfileTest, CompilerOutputs) {
  for (const Case& c : kCompilerOutputs) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(ReadDepfile(c.depfile)), c.expected);
  }
}

TEST(DepfileTest, EscapesAndLayout) {
  // Three backslashes before a blank give one backslash and a blank that belongs to the name, so
  // one path results. Two give one backslash and end the word, so two paths result. In "C:\out\:
  // a.c" the last backslash does not escape the colon, because a blank follows and the rule's
  // targets end there.
  const Case cases[] = {
      {"empty file", "", ""},
      {"blanks only", " \r\n\t\n", ""},
      {"no final line end", "a.o: a.c b.h", "a.c\nb.h\n"},
      {"a prerequisite named twice is listed once", "a.o: a.c x.h\nb.o: b.c x.h\n",
       "a.c\nx.h\nb.c\n"},
      {"several targets", "a.o a.d: a.c\n", "a.c\n"},
      {"continuation between target and colon", "a.o \\\n: a.c\n", "a.c\n"},
      {"continuation with CR LF", "a.o: a.c \\\r\n b.h\r\n", "a.c\nb.h\n"},
      {"backslashes doubled before an escaped blank", "a.o: x\\\\\\ y.h\n", "x\\ y.h\n"},
      {"an even run of backslashes before a blank ends the word", "a.o: x\\\\ y.h\n", "x\\\ny.h\n"},
      {"backslash before other characters stays", "a.o: dir\\sub\\x.h\n", "dir\\sub\\x.h\n"},
      {"a directory's backslash before the rule's colon", "C:\\out\\: a.c\n", "a.c\n"},
      {"an escaped colon on the target side", "c\\:/out/a.o: a.c\n", "a.c\n"},
      {"a lone $ stays", "a.o: $x.h\n", "$x.h\n"},
      {"a quoted path with blanks", "a.o: \"C:\\Program Files\\x.h\" y.h\n",
       "C:\\Program Files\\x.h\ny.h\n"},
      {"UTF-8 names", "a.o: \xc3\xa9t\xc3\xa9.h \xe6\x97\xa5.h\n",
       "\xc3\xa9t\xc3\xa9.h\n\xe6\x97\xa5.h\n"},
      {"a comment line", "# made by hand\na.o: a.c\n", "a.c\n"},
      {"a backslash at the end of the file", "a.o: a.c \\", "a.c\n"},
      {"a backslash ending the last word of the file", "a.o: a.c\\", "a.c\n"},
      {"a colon word on its own", "a.o : a.c\n", "a.c\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(ReadDepfile(c.depfile)), c.expected);
  }
}

TEST(DepfileTest, MalformedNamesThePosition) {
  const Case cases[] = {
      {"no colon", "a.o a.c\n", "error 1:8 missing ':' after the targets"},
      {"no colon at the end of the file", "a.o: a.c\nb.o",
       "error 2:4 missing ':' after the targets"},
      {"colon without a target", "a.o: a.c\n: b.c\n", "error 2:1 ':' without a target"},
      {"two colons", "a.o: a.c : b.c\n", "error 1:10 a second ':' in one rule"},
      {"unterminated quote", "a.o: \"a b.h\n", "error 1:6 a quoted path without its closing '\"'"},
      {"NUL byte", "a.o: a\0.h\n"s, "error 1:7 a NUL byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(ReadDepfile(c.depfile)), c.expected);
  }
}

TEST(DepfileTest, SourceDependenciesJson) {
  // The "Source" entry is left out of the expected lists, and the doubled backslashes of JSON come
  // back single. The syntax error at 2:31 is the "]" after the trailing comma. The rows whose JSON
  // is well formed but lacks a usable list expect 1:1, as does the number that is too large. Two
  // leading blanks in the "no includes" row check that they are skipped before the form is chosen.
  const Case cases[] = {
      {"as cl writes it",
       "{\r\n    \"Version\": \"1.1\",\r\n    \"Data\": {\r\n"
       "        \"Source\": \"c:\\\\src\\\\main.c\",\r\n        \"ProvidedModule\": \"\",\r\n"
       "        \"Includes\": [\r\n            \"c:\\\\src\\\\util.h\",\r\n"
       "            \"c:\\\\program files\\\\sdk\\\\stdio.h\"\r\n        ],\r\n"
       "        \"ImportedModules\": [],\r\n        \"ImportedHeaderUnits\": []\r\n    }\r\n}\r\n",
       "c:\\src\\util.h\nc:\\program files\\sdk\\stdio.h\n"},
      {"no includes", "  {\"Version\":\"1.0\",\"Data\":{\"Source\":\"a.c\",\"Includes\":[]}}", ""},
      {"invalid JSON names the byte", "{\n  \"Data\": {\"Includes\": [\"a.h\",]}}",
       "error 2:31 invalid JSON"},
      {"a number too large", "{\"Version\": 1e99999, \"Data\": {\"Includes\": []}}",
       "error 1:1 invalid JSON"},
      {"no Data.Includes", "{\"Version\":\"1.1\"}", "error 1:1 no Data.Includes list"},
      {"an entry that is not a string", "{\"Data\":{\"Includes\":[\"a.h\",3]}}",
       "error 1:1 an entry of Data.Includes is not a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(ReadDepfile(c.depfile)), c.expected);
  }
}

}  // namespace
}  // namespace vexor
