#pragma once

#include "run/run.h"

namespace vexor {

/// Handles "<< foreach: LIST >>" with the cursor just after the keyword (and its ":"): runs the
/// body once per word of LIST's value with "%" set to the word, then deletes "%". The cursor
/// ends after the loop's endfor line, also when the list holds no word and no pass runs. A body
/// that deletes LIST ends the loop after that pass. A loop met where passes and target calls
/// already nest run.MaxCallDepth deep is an error.
void ForEachDirective(Run& run);

}  // namespace vexor
