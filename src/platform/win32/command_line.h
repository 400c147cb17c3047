#pragma once

#include <string>

namespace vexor::platform {

/// The command line as CreateProcess must get it for cmd.exe /c to run the command as written.
std::string CommandLineForCmd(const std::string& commandLine);

}  // namespace vexor::platform
