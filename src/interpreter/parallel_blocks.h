#pragma once

#include <cstdint>
#include <string_view>

#include "run/run.h"

namespace vexor {

/// The report of a body that ends with a parallel block open.
inline constexpr std::string_view kMissingEndParallel = "Missing '<<endparallel>>'\r\n";

/// "<< parallel >>", the cursor after the keyword: opens a block; one inside another adds
/// nothing. Cursor ends at the start of the next line.
void OpenParallelBlock(Run& run);

/// "<< endparallel >>", the cursor after the keyword: closes the block the body opened, and
/// waits for every running command when it was the outermost one.
void CloseParallelBlock(Run& run);

/// Where a body begins: what the body it interrupts had open. Give it back to EndBody.
std::uint32_t BeginBody(Run& run);

/// Where a body ends: the blocks it left open are closed (their commands waited for when no
/// outer block stays open) and, unless an error ended the body, "Missing '<<endparallel>>'" is
/// reported. `outer` is what BeginBody gave.
void EndBody(Run& run, std::uint32_t outer);

}  // namespace vexor
