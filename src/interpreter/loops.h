#pragma once

#include "driver/run.h"

namespace vexor {

/// Handles "<< foreach: LIST >>" with the cursor just after the keyword (and its ":"): runs the
/// body once per word of LIST's value with "%" set to the word. The cursor ends after the
/// loop's endfor line.
void ForEachDirective(Run& run, TextBuffer& ScriptText);

}  // namespace vexor
