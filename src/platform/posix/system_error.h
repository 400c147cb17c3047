#pragma once

#include <string>

namespace vexor::platform {

/// "call(subject): " + the OS's text for the current errno.
std::string SystemErrorText(const char* call, const std::string& subject);

}  // namespace vexor::platform
