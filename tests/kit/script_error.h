#pragma once

// The text of a script error report, for expected outputs.

#include <string>

namespace kit {

/// "Script Error at line:" + line + "\r\n\t" + message, as the run reports it.
inline std::string ScriptError(int line, const std::string& message) {
  return "Script Error at line:" + std::to_string(line) + "\r\n\t" + message;
}

}  // namespace kit
