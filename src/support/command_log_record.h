#pragma once

// The command log's file format: a header line, then one record a line,
//   ok<TAB>output<TAB>command<LF>      the command that last built `output`, and succeeded
//   failed<TAB>output<TAB>command<LF>  the last command for `output` failed or was interrupted
// with "\" escaping backslash, tab, CR and LF in the two texts, so that any command fits on one
// line. A later record for an output replaces the earlier ones.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

/// The first line of every command log, with the format's version.
inline constexpr std::string_view kCommandLogHeader = "# vexor command log 1";

/// One record: the output's path, the command line that made it, and whether it succeeded.
struct CommandRecord {
  bool succeeded = true;
  std::string output;
  std::string command;
  bool operator==(const CommandRecord&) const = default;
};

/// The record as one line of the log, its LF included.
std::string FormatCommandRecord(const CommandRecord& record);

/// The record a line holds (without its line end); nullopt when the line is malformed.
std::optional<CommandRecord> ParseCommandRecord(std::string_view line);

/// The records of a whole log text, in file order; nullopt when the text is not empty and does
/// not begin with the header line (not a command log, or another version). Malformed lines and
/// a last line without its LF (a torn write) are left out.
std::optional<std::vector<CommandRecord>> ParseCommandLog(std::string_view text);

}  // namespace vexor
