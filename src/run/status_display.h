#pragma once

#include <string>
#include <string_view>

#include "run/run.h"

namespace vexor {

/// Turns the status line on when standard output is a terminal that shows one: with the format
/// VEXOR_STATUS gives, the default when it is unset; an empty VEXOR_STATUS leaves it off.
void SettleStatusLine(Run& run);

/// What the status line names a command by: `output` (the output its dependency line guards)
/// when there is one, else the first words of `command` (CommandDescription); empty while no
/// status line is shown.
std::string StatusDescription(const Run& run, std::string_view output, std::string_view command);

/// Shows the status line, when it is on, for the wait about to begin: the commands finished and
/// started so far, and the running one started last.
void ShowCommandStatus(Run& run);

}  // namespace vexor
