#pragma once

#include <string>

namespace vexor::platform {

/// Where temporary files go: the directory TMPDIR names, or /tmp when it is unset or empty.
std::string TemporaryDirectory();

}  // namespace vexor::platform
