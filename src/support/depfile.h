#pragma once

// The prerequisites a compiler's dependency file lists: the make rules gcc and clang write
// (-MD, -MMD, -MP) and the JSON that cl writes with /sourceDependencies.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

/// Why a depfile could not be read, and where: line and column of the byte, from 1.
struct DepfileError {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::string message;
};

/// What a depfile lists: every prerequisite of every rule, first mention first, each once; its
/// targets are left out. On a malformed file `error` is set and `paths` means nothing.
struct DepfilePrerequisites {
  std::vector<std::string> paths;
  std::optional<DepfileError> error;
};

/// Reads either form: JSON when the first non-blank byte is "{", make rules otherwise. An empty
/// file lists nothing.
DepfilePrerequisites ReadDepfile(std::string_view text);

/// Reads make rules as compilers write them: "target...: prerequisite..." with "\" line
/// continuations, escaped blanks ("\ "), "\#", "\:", "$$", quoted paths, CR LF or LF.
DepfilePrerequisites ParseMakeDepfile(std::string_view text);

/// The error `message` at byte `offset` of `text`, as a line and column.
DepfileError DepfileErrorAt(std::string_view text, std::size_t offset, std::string message);

}  // namespace vexor
