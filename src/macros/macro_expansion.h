#pragma once

#include "driver/run.h"

namespace vexor {

/// Replaces every "$(name)" in `text` by the macro's current value, rescanning from the start
/// after each replacement; undefined macros vanish. A "$(" without ")" is reported as a script
/// error and stops the expansion with the text as far as it got. Cursor ends at the end.
void ExpandMacros(Run& run, TextBuffer& text);

}  // namespace vexor
