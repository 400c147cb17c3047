#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "support/command_log_record.h"
#include "support/host.h"

namespace vexor {

/// The command log a script turned on: for each output (by its OutputKey), the record of the
/// command that last built it and of what its depfile listed, kept in a file between runs. Off
/// until Open.
class CommandLog {
 public:
  /// How Open went.
  enum class OpenResult { kOpened, kNotALog };

  /// Turns the log on at `path` (absolute), reading the records the file holds (none when it is
  /// missing). When dead records outnumber live ones and `mayCompact`, rewrites the file with the
  /// live ones, in the current version, unless another run holds it; until a log of an older
  /// version is so rewritten, records are appended to it in its own version. kNotALog, and the log
  /// stays off, when the file holds something else: it is left untouched.
  OpenResult Open(Host& host, const std::string& path, bool mayCompact);
  /// Whether a log is on.
  bool On() const { return !path_.empty(); }
  /// The log's file; empty while off.
  const std::string& Path() const { return path_; }
  /// What the log knows of one output: its last record of each kind, whose `output` is left
  /// empty (the key names it).
  struct Entry {
    std::optional<CommandRecord> command;
    std::optional<DepfileRecord> depfile;
  };
  /// The records of `output`; null when the log does not know it (or is off).
  const Entry* Find(const std::string& output) const;
  /// The entries by output, looked up by a view of the name as well.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  using Entries = std::unordered_map<std::string, Entry, NameHash, std::equal_to<>>;
  /// Appends the record, and the depfile's when given, to the file with one write and remembers
  /// them, the depfile's replacing the output's earlier one or none; false, with the OS's words in
  /// `detail`, when the append fails (the records are remembered all the same).
  bool Append(Host& host, CommandRecord record, std::optional<DepfileRecord> depfile,
              std::string& detail);

 private:
  std::string path_;
  Entries entries_;
  /// The version of the file's format, which appends keep.
  unsigned version_ = kCommandLogVersion;
  /// What the next append writes before its record: the header for a new file, CR LF after a
  /// last line that was cut short.
  std::string prefix_;
};

/// The text of the log at `path` with one record of each kind per output, the last, the outputs
/// in the order of their names and each one's command record first, in the current version;
/// nullopt when the file is not a log or has no more dead records than live ones. Reads the file
/// through `host` a piece at a time and holds only the live records.
std::optional<std::string> CompactedCommandLog(Host& host, const std::string& path);

}  // namespace vexor
