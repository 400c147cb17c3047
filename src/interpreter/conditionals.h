#pragma once

#include <cstdint>

#include "interpreter/script_lines.h"
#include "run/run.h"

namespace vexor {

/// Reads a condition with the cursor just after "if"/"elseif", tests its closing ">", moves to
/// the next line and returns the result. Syntax errors are reported and counted.
bool EvaluateCondition(Run& run);

/// Moves the cursor past the next "<<" at or after it whose word (read into WorkText) is a
/// keyword, passing over the others, and returns the keyword's code; kNone at the end of the
/// script.
Keyword NextDirective(Run& run);

/// An "if" met while running lines, cursor just after the keyword: runs on into the branch when
/// the condition holds, else skips to the branch that is taken.
void IfDirective(Run& run);

/// An "else", "elseif" or "endif" met while running lines (the end of a taken branch), cursor
/// just after the keyword: passes over the rest of the block as the keyword requires.
void EndOfBranch(Run& run, Keyword code);

}  // namespace vexor
