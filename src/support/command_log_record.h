#pragma once

// The command log's file format: a header line naming the format's version, then one record a
// line. Version 2:
//   ok<TAB>output<TAB>milliseconds<TAB>time<TAB>command<LF>
//                                      the command that last built `output`, and succeeded: how
//                                      long it ran, from start to end, and the output's
//                                      last-write time after it (decimal, as the host's file
//                                      times; empty when the command left no output)
//   failed<TAB>output<TAB><TAB><TAB>command<LF>
//                                      the last command for `output` failed or was interrupted
//   depfile<TAB>output<TAB>time<TAB>prerequisite...<LF>
//                                      what the depfile of `output`, last written at `time`,
//                                      listed
// Version 1 has no milliseconds and no time in its ok and failed records
// (ok<TAB>output<TAB>command<LF>); both forms are read in a log of either version. Backslash, tab,
// CR and LF are escaped with "\" in the texts, so that any command fits on one line. A later record
// of a kind for an output replaces the earlier ones, and a command record drops the output's
// depfile record: the depfile record that a command's end writes follows its command record in the
// same append. A record counts only when its own LF was written: an append that finds the last line
// cut short ends it with CR LF, and a line holding a raw CR is never a record.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexor {

/// The version of the log's format this vexor writes, and the oldest it reads.
inline constexpr unsigned kCommandLogVersion = 2;
inline constexpr unsigned kOldestCommandLogVersion = 1;

/// The first line of a command log of `version`, without its LF.
std::string CommandLogHeader(unsigned version = kCommandLogVersion);

/// One record: the output's path, the command line that made it, and whether it succeeded;
/// for a command that succeeded, recorded in version 2, how long it ran and the output's
/// last-write time after it (nullopt when the command left no output).
struct CommandRecord {
  bool succeeded = true;
  std::string output;
  std::string command;
  /// The wall time of the command's last successful run; nullopt when none is known.
  std::optional<std::uint64_t> durationMilliseconds = std::nullopt;
  /// The output's last-write time after that run; nullopt when it left none.
  std::optional<std::uint64_t> outputTime = std::nullopt;
  bool operator==(const CommandRecord&) const = default;
};

/// What an output's depfile listed when it had the last-write time `depfileTime`, so that a run
/// that finds the depfile unchanged need not read it again. The prerequisites are held as the
/// log writes them, each escaped and all tab-separated, so that the thousands a log holds are
/// taken from it in one piece; NextPrerequisite reads them.
struct DepfileRecord {
  std::string output;
  std::uint64_t depfileTime = 0;
  std::string prerequisites;
  bool operator==(const DepfileRecord&) const = default;
};

/// `paths` as DepfileRecord holds them.
std::string JoinedPrerequisites(const std::vector<std::string>& paths);

/// Takes the next prerequisite of a DepfileRecord off the front of `rest` into `path`, which
/// views `storage` when the prerequisite held an escape; false when none is left.
bool NextPrerequisite(std::string_view& rest, std::string& storage, std::string_view& path);

/// The record as one line of a log of `version`, its LF included; version 1 leaves out the
/// duration and the output's time.
std::string FormatCommandRecord(const CommandRecord& record, unsigned version = kCommandLogVersion);
std::string FormatDepfileRecord(const DepfileRecord& record);

/// The record a line holds (without its line end), in the form of either version; nullopt when
/// the line is malformed or of the other kind. A version-1 record has neither duration nor time.
std::optional<CommandRecord> ParseCommandRecord(std::string_view line);
std::optional<DepfileRecord> ParseDepfileRecord(std::string_view line);

/// One record of a log, of either kind.
using LogRecord = std::variant<CommandRecord, DepfileRecord>;

/// Reads the records of a log whose text comes a piece at a time, in file order, so that a
/// caller keeps only the records it wants and never the whole text. Each line is parsed where
/// it stands in the piece; only a line that a piece cuts is copied. Malformed lines, a last
/// line without its LF (a write cut short) and a line holding a raw CR (one cut short that a
/// later append ended) are skipped.
class CommandLogReader {
 public:
  /// Takes a record's output (a view valid during the call) and the record, whose `output` is
  /// left empty: a caller that keys its records by output need not copy it again.
  using RecordTaker = std::function<void(std::string_view output, LogRecord&&)>;
  /// Reads the next piece of the text, handing each whole record it completes to `record`.
  void Take(std::string_view piece, const RecordTaker& record);
  /// False once the text is not empty and does not begin with the header line of a version
  /// this vexor reads (not a command log, or a later version); a text that ends before the
  /// header's LF is no log either.
  bool IsLog() const { return state_ == State::kRecords || (state_ == State::kHeader && empty_); }
  /// The version the header names; kCommandLogVersion while no header has been read.
  unsigned Version() const { return version_; }
  /// True while no byte has been taken.
  bool Empty() const { return empty_; }

 private:
  void TakeLine(std::string_view line, const RecordTaker& record);

  enum class State { kHeader, kRecords, kNotALog };
  State state_ = State::kHeader;
  unsigned version_ = kCommandLogVersion;
  bool empty_ = true;
  /// The start of a line that the last piece cut.
  std::string line_;
  /// The last output that held an escape, unescaped.
  std::string output_;
};

}  // namespace vexor
