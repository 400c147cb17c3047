// Parallel blocks: commands side by side, outputs whole, failures, guarded outputs.

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

// The first command can only succeed once the second has run: it looks for the flag for at most
// three seconds (thirty polls under cmd.exe). ("$(" would be a macro reference.)
const std::string kWaitForFlag =
    "n=; while [ ! -f flag ] && [ ${#n} -lt 300 ]; do sleep 0.01; n=x$n; done; test -f flag";
// The cmd.exe counterpart of the loop above. Two pings to the local host take about a second,
// which stands in for sleep, and their output goes to nul so that the case can expect nothing but
// the summary. The loop variable is written %i because the line is passed to the interpreter
// directly; in a batch file it would have to be %%i. The exit 0 ends the whole command as soon as
// the flag exists, skipping the remaining rounds.
const std::string kWaitForFlagCmd =
    "for /l %i in (1,1,30) do @if not exist flag ping -n 2 127.0.0.1 >nul& if exist flag exit 0";

const std::vector<Case> kParallel = {
    {.name = "two commands of a block run side by side",
     .script = "[BUILD]\r\n<< parallel >>\r\n" + kWaitForFlag +
               " && echo waited\r\necho > flag\r\n"
               "<< endparallel >>\r\n",
     .args = {"-p:2"},
     .out = "waited\n" + Summary(2, 0),
     .shell = Shell::kPosix},
    {.name = "the same lines outside a block run one after the other",
     .script = "[BUILD]\r\n" + kWaitForFlag + " && echo waited\r\necho > flag\r\n",
     .out = "Process Error :/bin/sh -c  " + kWaitForFlag + " && echo waited\r\n" + Summary(1, 1),
     .status = 1,
     .shell = Shell::kPosix},
    {.name = "a limit of one runs a block one command at a time",
     .script = "[BUILD]\r\n<< parallel >>\r\n" + kWaitForFlag +
               "\r\necho > flag\r\n"
               "<< endparallel >>\r\n",
     .args = {"-p:1"},
     .out = "Process Error :/bin/sh -c  " + kWaitForFlag + "\r\n" + Summary(1, 1),
     .status = 1,
     .shell = Shell::kPosix},
    {.name = "two commands of a block run side by side under cmd",
     .script = "[BUILD]\r\n<< parallel >>\r\n" + kWaitForFlagCmd +
               "\r\necho x> flag\r\n"
               "<< endparallel >>\r\n",
     .args = {"-p:2"},
     .out = Summary(2, 0),
     .shell = Shell::kWindows},
    {.name = "the output of each command comes whole, with its echo",
     .script = "[BUILD]\r\n<< parallel >>\r\n"
               "for i in 1 2 3; do echo a$i; sleep 0.05; done\r\n"
               "sleep 0.02; for i in 1 2 3; do echo b$i; sleep 0.05; done; sleep 0.3\r\n"
               "<< endparallel >>\r\n",
     .args = {"-p:2", "-v"},
     .out =
         Banner() + ">for i in 1 2 3; do echo a$i; sleep 0.05; done\r\na1\na2\na3\n" +
         ">sleep 0.02; for i in 1 2 3; do echo b$i; sleep 0.05; done; sleep 0.3\r\nb1\nb2\nb3\n" +
         Summary(2, 0),
     .shell = Shell::kPosix},
    {.name = "the output of each command comes whole under cmd",
     .script = "[BUILD]\r\n<< parallel >>\r\n"
               "echo a1& ping -n 2 127.0.0.1 >nul& echo a2\r\n"
               "ping -n 1 127.0.0.1 >nul& echo b1& ping -n 3 127.0.0.1 >nul& echo b2\r\n"
               "<< endparallel >>\r\n",
     .args = {"-p:2"},
     .out = "a1\r\na2\r\nb1\r\nb2\r\n" + Summary(2, 0),
     .shell = Shell::kWindows},
    // The third command needs a free job; the failure is seen first and it never starts.
    {.name = "a failure stops further starts and the running commands are waited for",
     .script = "[BUILD]\r\n<< parallel >>\r\nsleep 0.3; echo slow\r\necho bad; exit 3\r\n"
               "echo never\r\n<< endparallel >>\r\necho after\r\n",
     .args = {"-p:2"},
     .out = "bad\nProcess Error :/bin/sh -c  echo bad; exit 3\r\nslow\n" + Summary(2, 1),
     .status = 1,
     .shell = Shell::kPosix},
    {.name = "with -i a failure does not stop the block",
     .script = "[BUILD]\r\n<< parallel >>\r\nexit 3\r\n<< endparallel >>\r\necho after\r\n",
     .args = {"-p:2", "-i"},
     .out = "Process Error :" + ShellPrefix() + "  exit 3\r\nafter\n" + Summary(2, 1)},
    {.name = "a guarded link waits for the objects it names",
     .script = "[BUILD]\r\n<< parallel >>\r\n@a.o\r\nsleep 0.2; echo a > a.o\r\n"
               "@b.o\r\nsleep 0.1; echo b > b.o\r\n@app a.o b.o\r\ncat a.o b.o > app\r\n"
               "<< endparallel >>\r\n",
     .args = {"-p:4"},
     .out = Summary(3, 0),
     .after = {{"app", "a\nb\n"}},
     .shell = Shell::kPosix},
    // Both slots are busy: the compile of x.o waits in the queue, and the link waits for it.
    // Then the link and a sleep fill both slots, and the line before the cd waits in the queue:
    // it starts before the cd, where it was written, and the line after the cd in sub.
    {.name = "queued commands: a link waits for a queued compile, a cd for the queue",
     .script = "[BUILD]\r\n<< parallel >>\r\nsleep 0.3\r\nsleep 0.3\r\n"
               "@x.o\r\nsleep 0.2; echo x > x.o\r\n@app x.o\r\ncat x.o > app\r\n"
               "sleep 0.3\r\necho top > where.txt\r\ncd sub\r\necho sub > where.txt\r\n"
               "<< endparallel >>\r\n",
     .args = {"-p:2"},
     .out = Summary(7, 0),
     .files = {{"sub/", ""}},
     .after = {{"app", "x\n"}, {"where.txt", "top\n"}, {"sub/where.txt", "sub\n"}},
     .shell = Shell::kPosix},
    {.name = "a guarded link waits for the objects it names under cmd",
     .script = "[BUILD]\r\n<< parallel >>\r\n@a.o\r\nping -n 2 127.0.0.1 >nul& echo a> a.o\r\n"
               "@b.o\r\necho b> b.o\r\n@app a.o b.o\r\ntype a.o > app& type b.o >> app\r\n"
               "<< endparallel >>\r\n",
     .args = {"-p:4"},
     .out = Summary(3, 0),
     .after = {{"app", "a\r\nb\r\n"}},
     .shell = Shell::kWindows},
    {.name = "a block left open at the end of the script",
     .script = "[BUILD]\r\n<< parallel >>\r\necho a\r\n",
     .args = {"-p:2"},
     .out = "a\n" + ScriptError(4, "Missing '<<endparallel>>'\r\n") + Summary(1, 0),
     .status = 1},
    {.name = "endparallel without parallel",
     .script = "[BUILD]\r\n<< endparallel >>\r\necho no\r\n",
     .out = ScriptError(2, "endparallel without parallel\r\n") + Summary(0, 0),
     .status = 1},
    {.name = "-n shows a block's lines in order and runs none",
     .script = "[BUILD]\r\n<< parallel >>\r\necho a\r\necho b\r\n<< endparallel >>\r\n",
     .args = {"-n", "-p:2"},
     .out = Banner() + ">echo a\r\n>echo b\r\n" + Summary(0, 0)},
    {.name = "a bad job count",
     .script = "[BUILD]\r\necho no\r\n",
     .args = {"-p:0"},
     .out = kInternal + "Bad job count\r\n" + Summary(0, 0),
     .status = 1},
    {.name = "a bad VEXOR_JOBS",
     .script = "[BUILD]\r\necho no\r\n",
     .out = kInternal + "Bad job count\r\n" + Summary(0, 0),
     .status = 1,
     .env = {"VEXOR_JOBS=many"}},
};
VEXOR_E2E_CASES(Parallel, kParallel);

}  // namespace
}  // namespace e2e
