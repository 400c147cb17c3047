#pragma once

#include <cstdint>

#include "platform/captured_text.h"

namespace vexor::platform {

/// A started command that has ended: the id its start gave, its exit code (the fixed non-zero
/// code when it could not start) and what it wrote to its standard output and standard error.
struct EndedProcess {
  std::uint64_t id = 0;
  std::uint32_t exitCode = 0;
  CapturedText out;
  CapturedText err;
};

}  // namespace vexor::platform
