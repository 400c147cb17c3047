/*
 * Turns errno into message text, so it must run straight after the failed call.
 */
#include "platform/posix/system_error.h"

#include <cerrno>
#include <cstring>

namespace vexor::platform {

std::string SystemErrorText(const char* call, const std::string& subject) {
  return std::string(call) + "(" + subject + "): " + std::strerror(errno);
}

}  // namespace vexor::platform
