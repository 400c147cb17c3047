#pragma once

#include <string>

namespace vexor::platform {

/// "call(subject): " + the system's text for the calling thread's last error (GetLastError).
std::string SystemErrorText(const char* call, const std::string& subject);

}  // namespace vexor::platform
