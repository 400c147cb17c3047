#pragma once

// The command log's file format: a header line, then one record a line,
//   ok<TAB>output<TAB>command<LF>      the command that last built `output`, and succeeded
//   failed<TAB>output<TAB>command<LF>  the last command for `output` failed or was interrupted
//   depfile<TAB>output<TAB>time<TAB>prerequisite...<LF>
//                                      what the depfile of `output`, last written at `time`
//                                      (decimal, as the host's file times), listed
// with "\" escaping backslash, tab, CR and LF in the texts, so that any command fits on one
// line. A later record of a kind for an output replaces the earlier ones. A record counts only
// when its own LF was written: an append that finds the last line cut short ends it with CR LF,
// and a line holding a raw CR is never a record.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexor {

/// The first line of every command log, with the format's version.
inline constexpr std::string_view kCommandLogHeader = "# vexor command log 1";

/// One record: the output's path, the command line that made it, and whether it succeeded.
struct CommandRecord {
  bool succeeded = true;
  std::string output;
  std::string command;
  /// The wall time of the command's last successful run; nullopt when none is known.
  std::optional<std::uint64_t> durationMilliseconds = std::nullopt;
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

/// One record of a log, of either kind.
using LogRecord = std::variant<CommandRecord, DepfileRecord>;

/// Reads the records of a log whose text comes a piece at a time, in file order, so that a
/// caller keeps only the records it wants and never the whole text. Malformed lines, a last
/// line without its LF (a write cut short) and a line holding a raw CR (one cut short that a
/// later append ended) are skipped.
class CommandLogReader {
 public:
  /// Reads the next piece of the text, handing each whole record it completes to `record`.
  void Take(std::string_view piece, const std::function<void(LogRecord&&)>& record);
  /// False once the text is not empty and does not begin with the header line (not a command
  /// log, or another version); a text that ends before the header's LF is no log either.
  bool IsLog() const { return state_ == State::kRecords || (state_ == State::kHeader && empty_); }
  /// True while no byte has been taken.
  bool Empty() const { return empty_; }

 private:
  void TakeLine(std::string_view line, const std::function<void(LogRecord&&)>& record);

  enum class State { kHeader, kRecords, kNotALog };
  State state_ = State::kHeader;
  bool empty_ = true;
  /// The start of a line that the last piece cut.
  std::string line_;
};

}  // namespace vexor
