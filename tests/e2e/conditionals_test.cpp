// if, elseif, else and endif: conditions, skipped branches, nesting and their errors.

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

// Feeds small scripts to the program and pins down what each must print, including the closing
// summary, and the exit status. A taken branch shows itself as echoed text, while words such as
// no1 or wrong sit in branches that must be skipped and would spoil the output. Summary's first
// number counts the commands that ran, so echoing yes and after gives Summary(2, 0); the
// directives themselves add nothing. When a directive fails, the output and count of earlier
// commands stay, nothing after it runs and the status is 1.
const std::vector<Case> kConditionals = {
    {.name = "a true if runs its branch and passes the rest of the block",
     .script = "[BUILD]\r\n"
               "<< if CC >>\r\n"
               "echo yes\r\n"
               "<< elseif CC >>\r\n"
               "echo no1\r\n"
               "<< Else >>\r\n"
               "echo no2\r\n"
               "<< ENDIF >>\r\n"
               "echo after\r\n",
     .args = {"CC=cl"},
     .out = "yes\nafter\n" + Summary(2, 0)},
    {.name = "a negated test of an undefined macro runs its branch",
     .script = "[BUILD]\r\n<if !CC>\r\necho yes\r\n<endif>\r\n<< if ! CC >>\r\necho again\r\n"
               "<< endif >>\r\n",
     .out = "yes\nagain\n" + Summary(2, 0)},
    {.name = "exists is true for a file and false for a directory",
     .script = "[BUILD]\r\n"
               "<< if exists f.txt >>\r\necho file\r\n<< endif >>\r\n"
               "<< if EXISTS sub >>\r\necho dir\r\n<< else >>\r\necho nodir\r\n<< endif >>\r\n"
               "<< if !exists gone.txt >>\r\necho gone\r\n<< endif >>\r\n",
     .out = "file\nnodir\ngone\n" + Summary(3, 0),
     .files = {{"f.txt", "x"}, {"sub/", ""}}},
    {.name = "comparisons: prefix, another macro's value, negation, undefined operand",
     .script = "[MACROS]\r\n"
               "MODE = debug build\r\n"
               "COPY = debug build\r\n"
               "deb = zzz\r\n"
               "[BUILD]\r\n"
               "<< if MODE == debug >>\r\necho prefix\r\n<< endif >>\r\n"
               "<< if MODE = build >>\r\necho wrong\r\n<< endif >>\r\n"
               "<< if MODE = COPY >>\r\necho same\r\n<< endif >>\r\n"
               // "deb" begins MODE's value, but it names a macro: the values are compared.
               "<< if MODE = deb >>\r\necho wrong\r\n<< else >>\r\necho macro\r\n<< endif >>\r\n"
               "<< if NOPE = x >>\r\necho wrong\r\n<< elseif !NOPE = x >>\r\necho negated\r\n"
               "<< endif >>\r\n",
     .out = "prefix\nsame\nmacro\nnegated\n" + Summary(4, 0)},
    {.name = "the operands are not expanded",
     .script =
         "[BUILD]\r\n<< if $(CC) >>\r\necho wrong\r\n<< elseif CC = $(CC) >>\r\necho wrong\r\n"
         "<< else >>\r\necho bare\r\n<< endif >>\r\n",
     .args = {"CC=cl"},
     .out = "bare\n" + Summary(1, 0)},
    {.name = "nested blocks in a skipped branch are passed whole",
     .script = "[BUILD]\r\n"
               "<< if NOPE >>\r\n"
               "echo no1\r\n"
               "  << if A >>\r\n"
               "  echo no2\r\n"
               "  << elseif A >>\r\n"
               "  echo no3\r\n"
               "  << else >>\r\n"
               "  echo no4\r\n"
               "  << endif >>\r\n"
               "<< elseif A >>\r\n"
               "echo yes\r\n"
               "  << if NOPE >>\r\n"
               "  echo no5\r\n"
               "  << else >>\r\n"
               "  echo nested\r\n"
               "  << endif >>\r\n"
               "<< else >>\r\n"
               "echo no6\r\n"
               "<< endif >>\r\n"
               "echo after\r\n",
     .args = {"A=1"},
     .out = "yes\nnested\nafter\n" + Summary(3, 0)},
    {.name = "a skip works on text: a single bracket is not seen, a keyword after two is",
     .script = "[BUILD]\r\n"
               "<< if NOPE >>\r\n"
               "< else >\r\n"
               "echo no\r\n"
               "cat <<EOF\r\n"
               "echo <<endif>>\r\n"
               "echo shown\r\n"
               "<< endif >>\r\n"
               "echo after\r\n",
     .out = "shown\nafter\n" + Summary(2, 0)},
    {.name = "a stray endif is passed and a stray else skips to the next endif",
     .script = "[BUILD]\r\n<< endif >>\r\necho one\r\n<< else >>\r\necho no\r\n<< endif >>\r\n"
               "echo two\r\n",
     .out = "one\ntwo\n" + Summary(2, 0)},
    {.name = "a stray else without an endif",
     .script = "[BUILD]\r\necho one\r\n<< else >>\r\necho no\r\n",
     .out = "one\n" + ScriptError(5, "Missing '<<endif>>'\r\n") + Summary(1, 0),
     .status = 1},
    {.name = "a false if without an endif",
     .script = "[BUILD]\r\n<< if NOPE >>\r\necho no\r\n[OTHER]\r\necho no",
     .out = ScriptError(5, "Missing '<<endif>>'\r\n") + Summary(0, 0),
     .status = 1},
    {.name = "neither > nor = after the operand",
     .script = "[BUILD]\r\necho one\r\n<< if A B >>\r\necho no\r\n<< endif >>\r\n",
     .out = "one\n" + ScriptError(3, "Syntax error in <<if>>\r\n") + Summary(1, 0),
     .status = 1},
    {.name = "a comparison not closed",
     .script = "[BUILD]\r\n<< if A = b c >>\r\necho no\r\n<< endif >>\r\n",
     .args = {"A=b"},
     .out = ScriptError(2, "Expecting '>'\r\n") + Summary(0, 0),
     .status = 1},
    {.name = "an exists test not closed is reported where the search stopped",
     .script = "[BUILD]\r\n<< if exists f\r\n\r\n x >>\r\necho no\r\n<< endif >>\r\n",
     .out = ScriptError(4, "Expecting '>'\r\n") + Summary(0, 0),
     .status = 1},
    {.name = "an elseif evaluated during a skip can fail",
     .script = "[BUILD]\r\n<< if NOPE >>\r\necho no\r\n<< elseif A x >>\r\necho no\r\n"
               "<< endif >>\r\n",
     .out = ScriptError(4, "Syntax error in <<if>>\r\n") + Summary(0, 0),
     .status = 1},
};

VEXOR_E2E_CASES(Conditionals, kConditionals);

}  // namespace
}  // namespace e2e
