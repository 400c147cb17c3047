#pragma once

// The compilation database of a --compdb walk: compile_commands.json, as clang tools read it.

#include <string>
#include <vector>

#include "support/compile_walk.h"

namespace vexor {

/// A JSON array with one object per compile, in the order met: "directory", "command" and
/// "file". Bytes that are not UTF-8 are written as U+FFFD.
std::string CompilationDatabaseText(const std::vector<CompileWalkHost::Entry>& entries);

}  // namespace vexor
