#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/command_length.h"

namespace vexor::platform {

/// The first limit of execve that the arguments `words` (the program's name first) with
/// `environment` pass: one argument's length where the system has such a limit, then the total
/// of arguments and environment (ARG_MAX); nullopt when they pass none.
std::optional<CommandLength> ArgumentsTooLong(const std::vector<std::string>& words,
                                              char* const* environment);

}  // namespace vexor::platform
