#pragma once

// The targets of a script, as --targets lists them and the shell completion offers them.

#include <string>
#include <string_view>
#include <vector>

namespace vexor {

/// The labels that begin a line of `script`, in script order, each once: all but [MACROS], the
/// labels inside text and bin blocks, the sections whose body is such a block, and the sections
/// that a createfile directive names literally (without "$("), since those hold file contents.
std::vector<std::string> TargetNames(std::string_view script);

}  // namespace vexor
