#pragma once

#include "run/run.h"

namespace vexor {

/// Handles a message (isError false) or error directive with the cursor on the character that
/// ended the keyword: prints the expanded text up to ">>"; an error directive counts one error.
void MessageDirective(Run& run, bool isError);

/// Handles "< workingdir [=] macro >" with the cursor on the character that ended the keyword:
/// sets the macro to the current directory. The caller moves to the next line afterwards.
void StoreWorkingDirectory(Run& run);

}  // namespace vexor
