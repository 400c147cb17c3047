#pragma once

#include "run/run.h"

namespace vexor {

/// Reads the [MACROS] section from the cursor (the line after its header) to its end; stops at
/// the first error. A value continued on the script's last line ends there. The cursor is left
/// wherever reading stopped.
void ApplyMacroSection(Run& run);

/// Handles "<< macro: name [+]= expression >>" with the cursor on the ":" after the keyword;
/// on success the cursor is at the start of the next line.
void MacroDirective(Run& run);

}  // namespace vexor
