// foreach and endfor: the words of a list, the iterator, nesting, a body changing its list.

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

/// Loops nested `depth` deep over a one-word list, with no body and no endfor.
std::string NestedLoops(int depth) {
  std::string script = "[MACROS]\r\nA = 1\r\n[BUILD]\r\n";
  for (int i = 0; i < depth; ++i)
    script += "<< foreach: A >>\r\n";
  return script;
}

const std::vector<Case> kLoops = {
    {.name = "one pass per word; the iterator is gone afterwards",
     .script = "[MACROS]\r\nFILES = a.c b.c\r\n% = old\r\n[BUILD]\r\n"
               "<< foreach: FILES >>\r\n"
               "echo cl -c $(%)\r\n"
               "<< endfor >>\r\n"
               "<< if % >>\r\necho still\r\n<< else >>\r\necho gone\r\n<< endif >>\r\n",
     .out = "cl -c a.c\ncl -c b.c\ngone\n" + Summary(3, 0)},
    {.name = "words split at - _ / and backslash, and stay whole in double quotes",
     .script = "[MACROS]\r\nFILES = \"my_file.c\" other-file.c a/b c\\d,e|f\r\n[BUILD]\r\n"
               "<< foreach FILES >>\r\necho $(%)\r\n<< endfor >>\r\n",
     .out = "my_file.c\nother\nfile.c\na\nb\nc\nd\ne\nf\n" + Summary(9, 0)},
    {.name = "nested loops run every pair and empty the iterator",
     .script = "[MACROS]\r\nA = 1 2\r\nB = x y\r\n[BUILD]\r\n"
               "<< foreach: A >>\r\n"
               "  << foreach: B >>\r\n"
               "  echo $(%)\r\n"
               "  << endfor >>\r\n"
               "echo after:$(%):\r\n"
               "<< endfor >>\r\n"
               "echo done\r\n",
     .out = "x\ny\nafter::\nx\ny\nafter::\ndone\n" + Summary(7, 0)},
    {.name = "a nested loop over the same list ends the outer loop",
     .script = "[MACROS]\r\nA = 1 2 3\r\n[BUILD]\r\n"
               "<< foreach: A >>\r\n"
               "echo outer $(%)\r\n"
               "<< foreach: A >>\r\n"
               "echo inner $(%)\r\n"
               "<< endfor >>\r\n"
               "<< endfor >>\r\n"
               "echo done\r\n",
     .out = "outer 1\ninner 1\ninner 2\ninner 3\ndone\n" + Summary(5, 0)},
    // The lists share one word cursor: an inner loop stopped by the empty quoted word of a new
    // value leaves the outer loop reading that value after it.
    {.name = "an outer loop goes on where a nested loop over its new list stopped",
     .script = "[MACROS]\r\nA = a b c\r\n[BUILD]\r\n"
               "<< foreach: A >>\r\n"
               "echo outer $(%)\r\n"
               "<< if % = a >>\r\n"
               "<< macro: A = m \"\" n o >>\r\n"
               "<< foreach: A >>\r\necho inner $(%)\r\n<< endfor >>\r\n"
               "<< endif >>\r\n"
               "<< endfor >>\r\n",
     .out = "outer a\ninner m\nouter n\nouter o\n" + Summary(4, 0)},
    {.name = "a body that stores a new list ends the loop after that pass",
     .script = "[MACROS]\r\nA = 1 2 3\r\n[BUILD]\r\n"
               "<< foreach: A >>\r\necho $(%)\r\n<< macro: A = x y >>\r\n<< endfor >>\r\n"
               "echo list $(A)\r\n",
     .out = "1\nlist x y\n" + Summary(2, 0)},
    {.name = "a body that deletes its list ends the loop after that pass",
     .script = "[MACROS]\r\nA = 1 2 3\r\n[BUILD]\r\n"
               "<< foreach: A >>\r\necho $(%)\r\n<< macro: A = >>\r\n<< endfor >>\r\n"
               "echo done\r\n",
     .out = "1\ndone\n" + Summary(2, 0)},
    {.name = "a body that expands or compares its list goes on with the next word",
     // SEEN stops a loop that would start over at every pass, instead of letting it run on.
     .script = "[MACROS]\r\nA = 1 2 3\r\n[BUILD]\r\n"
               "<< foreach: A >>\r\n"
               "<< macro: SEEN += x >>\r\n"
               "<< if SEEN = \"x x x x\" >>\r\n<< error: endless >>\r\n<< endif >>\r\n"
               "<< if A = 1 >>\r\necho $(%) of $(A)\r\n<< endif >>\r\n"
               "<< endfor >>\r\n",
     .out = "1 of 1 2 3\n2 of 1 2 3\n3 of 1 2 3\n" + Summary(3, 0)},
    {.name = "a list without words runs no pass and goes on after its endfor",
     .script = "[MACROS]\r\nEMPTY = \"\"\r\nB = x\r\n[BUILD]\r\n"
               "<< foreach: EMPTY >>\r\n"
               "echo no\r\n"
               "  < foreach: B >\r\n"
               "  echo no\r\n"
               "  < endfor >\r\n"
               "echo no,\r\n"
               "<< endfor >>\r\n"
               "<< endfor >>\r\n"
               "echo after $(%)\r\n",
     .out = "after\n" + Summary(1, 0)},
    {.name = "an empty list passes over a guarded line and texts that span lines as they would run",
     // At run time the line after a dependency line is a command whatever its first character,
     // and a message or macro text runs to its closing mark over the lines between.
     .script = "[MACROS]\r\nEMPTY = \"\"\r\n[BUILD]\r\n"
               "<< foreach: EMPTY >>\r\n"
               "@out a.c\r\n"
               "[ -f a.c ] && echo no\r\n"
               "@out a.c\r\n"
               "<< endfor >>\r\n"
               "<< message: options\r\n"
               "[-v] verbose\r\n"
               "<< endfor >>\r\n"
               "<< macro: X = a\r\n"
               "<< endfor\r\n"
               "[b] >>\r\n"
               "<< endfor >>\r\n"
               "echo after\r\n",
     .out = "after\n" + Summary(1, 0)},
    {.name = "a body without endfor runs to the next section and ends the target",
     .script = "[MACROS]\r\nA = 1 2\r\n[BUILD]\r\necho start\r\n<< foreach: A >>\r\necho $(%)\r\n"
               "[OTHER]\r\necho no\r\n",
     .out = "start\n1\n2\n" + Summary(3, 0)},
    {.name = "a target called from a body sees the iterator",
     .script = "[MACROS]\r\nA = 1 2\r\n[BUILD]\r\n<< foreach: A >>\r\n#SHOW\r\n<< endfor >>\r\n"
               "[SHOW]\r\necho shown $(%)\r\n",
     .out = "shown 1\nshown 2\n" + Summary(2, 0)},
    {.name = "an error in a pass ends the loop and the target",
     .script = "[MACROS]\r\nA = 1 2\r\n[BUILD]\r\n<< foreach: A >>\r\n<< error: bad $(%)>>\r\n"
               "<< endfor >>\r\necho no\r\n",
     .out = " bad 1\r\n" + Summary(0, 0),
     .status = 1},
    {.name = "an undefined list",
     .script = "[BUILD]\r\n<< foreach: LIST >>\r\necho no\r\n<< endfor >>\r\n",
     .out = ScriptError(2, "foreach iterator macro not defined :LIST\r\n") + Summary(0, 0),
     .status = 1},
    {.name = "one word only is read as the list's name",
     .script = "[MACROS]\r\nLIST = a\r\n[BUILD]\r\n<< foreach: LIST x >>\r\necho no\r\n"
               "<< endfor >>\r\n",
     .out = ScriptError(4, "expecting '>'\r\n") + Summary(0, 0),
     .status = 1},
    {.name = "an undefined list is reported before the missing bracket",
     .script = "[BUILD]\r\n<< foreach: LIST x >>\r\n",
     .out = ScriptError(2, "foreach iterator macro not defined :LIST\r\n") + Summary(0, 0),
     .status = 1},
    // Every pass runs a level deeper on the stack: a deep nest must end in an error instead of
    // exhausting it. The loop on line 204 would be the 201st level.
    {.name = "loops nested too deeply",
     .script = NestedLoops(100000),
     .out = ScriptError(204, "foreach loops nested too deeply\r\n") + Summary(0, 0),
     .status = 1},
};

VEXOR_E2E_CASES(Loops, kLoops);

}  // namespace
}  // namespace e2e
