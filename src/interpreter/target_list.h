#pragma once

// The targets of a script, as --targets lists them and the shell completion offers them.

#include <string>
#include <vector>

#include "support/section_file.h"

namespace vexor {

/// The labels that begin a line of `script`, in script order, each once: all but [MACROS], the
/// labels inside text and bin blocks, the sections whose body is such a block (as the section
/// reader finds its end), and the sections that a createfile directive names literally (without
/// "$("), since those hold file contents. Moves the text's cursor.
std::vector<std::string> TargetNames(SectionFile& script);

}  // namespace vexor
