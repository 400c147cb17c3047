#pragma once

#include <string_view>

#include "support/depfile.h"

namespace vexor {

/// Reads the JSON that cl's /sourceDependencies writes: the strings of Data.Includes, which
/// leaves out the source itself. Invalid JSON, or a document without that list of strings, is
/// an error.
DepfilePrerequisites ParseSourceDependencies(std::string_view text);

}  // namespace vexor
