#pragma once

// The command log's file format: a header line, then one record a line,
//   ok<TAB>output<TAB>command<LF>      the command that last built `output`, and succeeded
//   failed<TAB>output<TAB>command<LF>  the last command for `output` failed or was interrupted
//   depfile<TAB>output<TAB>time<TAB>prerequisite...<LF>
//                                      what the depfile of `output`, last written at `time`
//                                      (decimal, as the host's file times), listed
// with "\" escaping backslash, tab, CR and LF in the texts, so that any command fits on one
// line. A later record of a kind for an output replaces the earlier ones.

#include <cstdint>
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

/// What an output's depfile listed when it had the last-write time `depfileTime`, so that a run
/// that finds the depfile unchanged need not read it again.
struct DepfileRecord {
  std::string output;
  std::uint64_t depfileTime = 0;
  std::vector<std::string> prerequisites;
  bool operator==(const DepfileRecord&) const = default;
};

/// The record as one line of the log, its LF included.
std::string FormatCommandRecord(const CommandRecord& record);
std::string FormatDepfileRecord(const DepfileRecord& record);

/// The record a line holds (without its line end); nullopt when the line is malformed or of
/// the other kind.
std::optional<CommandRecord> ParseCommandRecord(std::string_view line);
std::optional<DepfileRecord> ParseDepfileRecord(std::string_view line);

/// The records of a log, each kind in file order.
struct CommandLogRecords {
  std::vector<CommandRecord> commands;
  std::vector<DepfileRecord> depfiles;
};

/// The records of a whole log text; nullopt when the text is not empty and does not begin with
/// the header line (not a command log, or another version). Malformed lines and a last line
/// without its LF (a torn write) are left out.
std::optional<CommandLogRecords> ParseCommandLog(std::string_view text);

}  // namespace vexor
