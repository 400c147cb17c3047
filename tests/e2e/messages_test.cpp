// message, error and workingdir.

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

const std::string kMessageSyntax = "Syntax: << message/error: message to print >>\r\n";
// Expected when something other than the closing bracket follows the macro name, as the x in "D
// x". The "=" is optional, so its absence does not lead here.
const std::string kWorkingDirSyntax = "Syntax: < workingdir [=] macro >\r\n";

// Text is printed with the blanks next to the colon and the closing mark, then a line end is
// added, so "<<message: Building>>" gives " Building". The exit status counts errors: a proper
// error directive adds one, a malformed one adds one for its syntax and one for itself, giving 2.
// The workingdir cases use backquotes around pwd because "$(" would be read as a macro reference,
// and pwd -P because the stored path is compared with links resolved. A cd line moves later
// commands too, and does not count in the summary: "cd sub" plus one test gives Summary(1, 0).
const std::vector<Case> kMessages = {
    {.name = "the text after the colon is printed as written",
     .script = "[BUILD]\r\n<<message: Building>>\r\n<< MESSAGE:tight >> ignored\r\n"
               "<< message: trailing blank >>\r\necho after\r\n",
     .out = " Building\r\ntight \r\n trailing blank \r\nafter\n" + Summary(1, 0)},
    {.name = "a single > belongs to the text and macros are expanded",
     .script = "[BUILD]\r\n<< message: a > b, $(CC) -> $(NONE)|>>\r\n",
     .args = {"CC=cl"},
     .out = " a > b, cl -> |\r\n" + Summary(0, 0)},
    {.name = "a message may span lines",
     .script = "[BUILD]\r\n<< message: line one\r\n  line two >>\r\necho after\r\n",
     .out = Verbatim(" line one\r\n  line two ") + "\r\nafter\n" + Summary(1, 0)},
    {.name = "a message opened with one bracket runs to the next double bracket",
     .script = "[BUILD]\r\n< message: first >\r\necho not run\r\n>> rest ignored\r\necho after\r\n",
     .out = Verbatim(" first >\r\necho not run\r\n") + "\r\nafter\n" + Summary(1, 0)},
    {.name = "a blank before the colon",
     .script = "[BUILD]\r\necho one\r\n<< message : x >>\r\necho no\r\n",
     .out = "one\n" + ScriptError(3, kMessageSyntax) + Summary(1, 0),
     .status = 1},
    {.name = "no closing double bracket in the rest of the script",
     .script = "[BUILD]\r\n<< message: x >\r\necho no\r\n\r\n",
     .out = ScriptError(5, kMessageSyntax) + Summary(0, 0),
     .status = 1},
    {.name = "an expansion error still prints the text as far as it got",
     .script = "[BUILD]\r\n<< message: a $(CC) $(B\r\n >>\r\necho no\r\n",
     .args = {"CC=cl"},
     .out = ScriptError(3, "Error in macro: missing closing parenthesis\r\n") +
            Verbatim(" a cl $(B\r\n ") + "\r\n" + Summary(0, 0),
     .status = 1},
    {.name = "an error prints its text and ends the target",
     .script = "[BUILD]\r\necho one\r\n<< error: stop $(CC) >>\r\necho no\r\n",
     .args = {"CC=here"},
     .out = "one\n stop here \r\n" + Summary(1, 0),
     .status = 1},
    {.name = "a malformed error counts twice",
     .script = "[BUILD]\r\n<< error stop >>\r\necho no\r\n",
     .out = ScriptError(2, kMessageSyntax) + Summary(0, 0),
     .status = 2},
    // vexor holds its own output back between commands; a command's output still lands after
    // everything vexor printed before it, and before what it prints after.
    {.name = "messages, echoed lines and command output keep their order",
     .script = "[BUILD]\r\n<<message:before>>\r\necho hello\r\n<<message:between>>\r\n"
               "printf 'two\\n'\r\n<<message:after>>\r\n",
     .args = {"-v"},
     .out = Banner() + "before\r\n>echo hello\r\nhello\nbetween\r\n>printf 'two\\n'\r\ntwo\n" +
            "after\r\n" + Summary(2, 0),
     .shell = Shell::kPosix},
    {.name = "workingdir with and without = stores the full current directory",
     .script = "[BUILD]\r\n<< workingdir = HERE >>\r\n<workingdir THERE> ignored\r\n"
               "<< if HERE = THERE >>\r\n"
               "test \"$(HERE)\" = \"`pwd -P`\" && echo full\r\n"
               "<< endif >>\r\n",
     .out = "full\n" + Summary(1, 0),
     .shell = Shell::kPosix},
    {.name = "workingdir after cd stores the new directory and replaces the value",
     .script = "[BUILD]\r\ncd sub\r\n<< workingdir D >>\r\n"
               "<< if D = old >>\r\necho wrong\r\n<< endif >>\r\n"
               "test \"$(D)\" = \"`pwd -P`\" && cd .. && test \"$(D)\" = \"`pwd -P`/sub\" "
               "&& echo sub\r\n",
     .args = {"D=old"},
     .out = "sub\n" + Summary(1, 0),
     .files = {{"sub/", ""}},
     .shell = Shell::kPosix},
    {.name = "workingdir whose name is not followed by >",
     .script = "[BUILD]\r\n<< workingdir = D x >>\r\n<< if D >>\r\necho set\r\n<< endif >>\r\n",
     .out = ScriptError(2, kWorkingDirSyntax) + Summary(0, 0),
     .status = 1},
};

VEXOR_E2E_CASES(Messages, kMessages);

}  // namespace
}  // namespace e2e
