#pragma once

#include "run/run.h"

namespace vexor {

/// Handles "<< createfile: section [,keep] >>" with the cursor just after the ":": writes the
/// section to a file of its name and remembers the file. Cursor ends at the start of the next
/// line, except after a syntax error.
void GenerateFile(Run& run, TextBuffer& ScriptText);

/// Deletes every generated file that is not kept and forgets it; failures are silent.
void DeleteGeneratedFiles(Run& run);

}  // namespace vexor
