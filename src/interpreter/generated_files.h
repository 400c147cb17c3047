#pragma once

#include <string_view>

#include "run/run.h"

namespace vexor {

/// The report of a malformed createfile directive.
inline constexpr std::string_view kCreateFileSyntax =
    "Syntax: << createfile: section [,keep] >>\r\n";

/// Handles "<< createfile: section [,keep] >>" with the cursor just after the ":": writes the
/// section to a file of its name and remembers the file. Cursor ends at the start of the next
/// line, except after a syntax error.
void GenerateFile(Run& run);

/// Deletes every generated file that is not kept and forgets it; failures are silent.
void DeleteGeneratedFiles(Run& run);

}  // namespace vexor
