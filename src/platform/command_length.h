#pragma once

#include <cstddef>
#include <string>

namespace vexor::platform {

/// A command line longer than the system lets a process start with: what was measured and how
/// long it is, what the limit is of and the limit, both counted in `unit`.
struct CommandLength {
  std::string measured;  ///< "the command", "the command with the environment", ...
  std::size_t length = 0;
  std::string limitOf;  ///< "one argument of /bin/sh -c", ...
  std::size_t limit = 0;
  std::string unit;  ///< "bytes" or "characters"
};

}  // namespace vexor::platform
