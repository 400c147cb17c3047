#pragma once

// The words of a command line as both halves read one: blanks separate, double quotes group.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexor::platform {

/// A blank between the words of a command line: a space or a tab.
constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

/// The word of `line` at `pos`, the blanks before it skipped: blanks end it, except between
/// double quotes, which group and are dropped. `pos` ends right after it; empty at the end.
std::string NextWord(std::string_view line, std::size_t& pos);

/// Every word of `line` from `pos` on, as NextWord reads them.
std::vector<std::string> WordsFrom(std::string_view line, std::size_t pos);

}  // namespace vexor::platform
