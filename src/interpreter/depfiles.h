#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "run/run.h"

namespace vexor {

/// Handles "<< depfile: FILE >>" with the cursor on the ":": the next dependency line of this
/// target reads FILE (macro-expanded) for more inputs; a later depfile directive replaces it.
/// Cursor ends at the start of the next line, except after a syntax error.
void DepfileDirective(Run& run);

/// The depfile's answer for `output`, dated `outputTime`: true (build) when the depfile is
/// missing or cannot be read, or one of its prerequisites is missing or newer; `reason` then
/// says why, for an explanation. A depfile that cannot be read is also a notice. `logged` is
/// what the command log holds for the output (null: nothing): when its command record names
/// `outputTime`, its depfile record stands for the depfile, which is not looked at; else a
/// depfile with the time its depfile record names is not read again.
bool DepfileSaysBuild(Run& run, const std::string& depfile, std::string_view output,
                      const CommandLog::Entry* logged, std::uint64_t outputTime,
                      std::string& reason);

}  // namespace vexor
