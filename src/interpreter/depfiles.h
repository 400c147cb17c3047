#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/run.h"

namespace vexor {

/// Handles "<< depfile: FILE >>" with the cursor on the ":": the next dependency line of this
/// target reads FILE (macro-expanded) for more inputs; a later depfile directive replaces it.
/// Cursor ends at the start of the next line, except after a syntax error.
void DepfileDirective(Run& run);

/// The depfile the dependency line being checked reads: the directive's, taken, when it was
/// given in this target; empty otherwise.
std::string TakeDepfile(Run& run);

/// Drops a depfile that no dependency line of the body at call depth `depth` took.
void DropDepfile(Run& run, std::uint32_t depth);

/// The depfile's answer for `output`, dated `outputTime`: true (build) when the depfile is
/// missing or cannot be read, or one of its prerequisites is missing or newer; `reason` then
/// says why, for an explanation. A depfile that cannot be read is also a notice.
bool DepfileSaysBuild(Run& run, const std::string& depfile, std::string_view output,
                      std::uint64_t outputTime, std::string& reason);

}  // namespace vexor
