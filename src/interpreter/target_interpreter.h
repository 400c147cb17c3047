#pragma once

#include "interpreter/script_lines.h"
#include "run/run.h"

namespace vexor {

/// Runs the lines of a body from the cursor until the body ends: the end of the script, a line
/// that begins with "[", an endfor directive (cursor after its line) or the first counted
/// error. Does nothing when ErrorCount is not 0.
void RunLines(Run& run);

}  // namespace vexor
