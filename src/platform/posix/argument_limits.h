#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/command_length.h"

namespace vexor::platform {

/// True when a command line of `lineLength` bytes passes every limit of ArgumentsTooLong however
/// it is split into arguments: most lines are seen to pass without being split.
bool SurelyWithinLimits(std::size_t lineLength, char* const* environment);

/// The first limit of execve that the arguments `words` (the program's name first) with
/// `environment` pass: one argument's length where the system has such a limit, then the total
/// of arguments and environment (ARG_MAX); nullopt when they pass none.
std::optional<CommandLength> ArgumentsTooLong(const std::vector<std::string>& words,
                                              char* const* environment);

}  // namespace vexor::platform
