// Simple commands, which the default shell's lines start without it: each case runs twice, as
// written and with the shell forced (its path spelt "/bin//sh"), and both must show the same,
// the interpreter's name in a Process Error line aside.

#include <functional>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

// One row stands for two runs. Status, files and `after` are shared by both; only the expected
// output is a function, because a Process Error line quotes the interpreter's path as that run
// spells it.
struct SimpleCase {
  std::string name;
  std::string script;
  std::vector<std::string> args;
  std::function<std::string(const std::string& prefix)> out;  // given the interpreter's name
  int status;
  std::vector<File> files;
  std::vector<Expect> after;
};

// Must stay above the case registration at the end: objects in one source file are initialised in
// order, and BothWays reads this table.
const std::vector<SimpleCase> kSimple = {
    {"the echo of -v and the output bytes",
     "[BUILD]\r\ncat in.txt\r\ncp in.txt out.txt\r\n",
     {"-v"},
     [](const std::string&) {
       return Banner() + ">cat in.txt\r\n" + Verbatim("a\r\nb\n\x01") + ">cp in.txt out.txt\r\n" +
              Summary(2, 0);
     },
     0,
     {{"in.txt", "a\r\nb\n\x01"}},
     {{"out.txt", "a\r\nb\n\x01"}}},
    {"a missing program and one that fails",
     "[BUILD]\r\nvexor-no-such-program a\r\ntouch x\r\nls vexor-no-such-file\r\ntouch y\r\n",
     {"-i"},
     [](const std::string& prefix) {
       // With -i neither failure stops the run: all four commands count as launched, the missing
       // program included, two count as errors, and the status is 0. Files x and y show that the
       // line after each failure ran.
       return "Process Error :" + prefix + " -c  vexor-no-such-program a\r\n" +
              "Process Error :" + prefix + " -c  ls vexor-no-such-file\r\n" + Summary(4, 2);
     },
     0,
     {},
     {{"x", ""}, {"y", ""}}},
    {"a program that may not run stops the target",
     "[BUILD]\r\n./plain.txt\r\ntouch never\r\n",
     {},
     [](const std::string& prefix) {
       // Without -i the first error ends the run, hence one launched, one error, status 1 and no
       // file "never".
       return "Process Error :" + prefix + " -c  ./plain.txt\r\n" + Summary(1, 1);
     },
     1,
     {{"plain.txt", "exit 0\n"}},
     {{"never", std::nullopt}}},
    {"PWD after a cd line names the directory entered",
     "[BUILD]\r\ncd sub\r\nprintenv PWD\r\n",
     {},
     [](const std::string&) { return InRunDir("sub") + "\n" + Summary(1, 0); },
     0,
     {{"sub/", ""}},
     {}},
    {"simple commands in a parallel block, one waiting for another's output",
     "[BUILD]\r\n<< parallel >>\r\n@b.txt a.txt\r\ncp a.txt b.txt\r\n@c.txt b.txt\r\ncp b.txt "
     "c.txt\r\n"
     "<< endparallel >>\r\ncat c.txt\r\n",
     {"-p:2"},
     [](const std::string&) { return "from a\n" + Summary(3, 0); },
     0,
     {{"a.txt", "from a\n"}},
     {{"c.txt", "from a\n"}}},
};

std::vector<Case> BothWays() {
  std::vector<Case> cases;
  for (const SimpleCase& c : kSimple) {
    for (bool forced : {false, true}) {
      const std::string prefix = forced ? "/bin//sh" : "/bin/sh";
      // The expected text is fixed here by calling `out` with this run's prefix, so it must match
      // the comspec set below.
      Case row{.name = c.name + (forced ? ", the shell forced" : ""),
               .script = c.script,
               .args = c.args,
               .out = c.out(prefix),
               .status = c.status,
               .files = c.files,
               .after = c.after,
               .shell = Shell::kPosix};
      // Both spellings name the same file, but differ as strings. The unforced row leaves comspec
      // alone and still expects "/bin/sh" in its errors.
      if (forced) row.comspec = prefix;
      cases.push_back(std::move(row));
    }
  }
  return cases;
}

VEXOR_E2E_CASES(SimpleCommands, BothWays());

}  // namespace
}  // namespace e2e
