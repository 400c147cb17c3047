#include "support/command_log_record.h"

#include <cstring>
#include <utility>

namespace vexor {

namespace {

constexpr std::string_view kSucceeded = "ok";
constexpr std::string_view kFailed = "failed";
constexpr std::string_view kDepfile = "depfile";
constexpr std::string_view kHeaderStart = "# vexor command log ";

// The backslash is escaped along with the separators; otherwise a text holding a backslash and a
// "t" would read back as a tab.
void AppendEscaped(std::string& line, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\':
        line += "\\\\";
        break;
      case '\t':
        line += "\\t";
        break;
      case '\r':
        line += "\\r";
        break;
      case '\n':
        line += "\\n";
        break;
      default:
        line += c;
    }
  }
}

/// Appends the text of one escaped field to `text`; false for an escape this format does not
/// write.
bool AppendUnescaped(std::string& text, std::string_view field) {
  const std::size_t slash = field.find('\\');
  text.append(field.substr(0, slash));
  if (slash == std::string_view::npos) return true;
  for (std::size_t i = slash; i < field.size(); ++i) {
    if (field[i] != '\\') {
      text += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\':
        text += '\\';
        break;
      case 't':
        text += '\t';
        break;
      case 'r':
        text += '\r';
        break;
      case 'n':
        text += '\n';
        break;
      default:
        return false;
    }
  }
  return true;
}

/// Puts the text of one escaped field into `text`; false for an escape this format does not
/// write.
bool UnescapeInto(std::string& text, std::string_view field) {
  text.clear();
  return AppendUnescaped(text, field);
}

/// The tab-separated fields of a line, cut off its front one at a time, where they stand.
class Fields {
 public:
  explicit Fields(std::string_view line) : rest_(line) {}
  /// The next field; false once every field has been taken.
  bool Next(std::string_view& field) {
    if (done_) return false;
    const std::size_t tab = rest_.find('\t');
    field = rest_.substr(0, tab);
    if (tab == std::string_view::npos) {
      done_ = true;
    } else {
      rest_.remove_prefix(tab + 1);
    }
    return true;
  }
  /// True once every field has been taken.
  bool AtEnd() const { return done_; }
  /// What is left of the line while not AtEnd: the fields not taken, tab-separated.
  std::string_view Rest() const { return rest_; }
  /// How many fields are left, counted without taking them.
  std::size_t Left() const {
    if (done_) return 0;
    std::size_t count = 1;
    const char* end = rest_.data() + rest_.size();
    for (const char* tab = rest_.data();
         (tab = static_cast<const char*>(
              std::memchr(tab, '\t', static_cast<std::size_t>(end - tab)))) != nullptr;
         ++tab)
      ++count;
    return count;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

/// A decimal number of up to 64 bits. (Fewer than 20 digits always fit; 20 fit up to the
/// largest 64-bit number, which compares as text against them.)
std::optional<std::uint64_t> Decimal(std::string_view text) {
  constexpr std::string_view kLargest = "18446744073709551615";
  if (text.empty() || text.size() > kLargest.size() ||
      (text.size() == kLargest.size() && text > kLargest))
    return std::nullopt;
  std::uint64_t value = 0;
  for (char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return value;
}

/// An optional decimal field: empty for none. False when it holds anything else.
bool OptionalDecimal(std::string_view text, std::optional<std::uint64_t>& value) {
  if (text.empty()) return true;
  value = Decimal(text);
  return value.has_value();
}

void AppendOptional(std::string& line, const std::optional<std::uint64_t>& value) {
  line += '\t';
  if (value) line += std::to_string(*value);
}

}  // namespace

std::string JoinedPrerequisites(const std::vector<std::string>& paths) {
  std::string joined;
  for (const std::string& path : paths) {
    if (!joined.empty()) joined += '\t';
    AppendEscaped(joined, path);
  }
  return joined;
}

bool NextPrerequisite(std::string_view& rest, std::string& storage, std::string_view& path) {
  if (rest.empty()) return false;
  const std::size_t tab = rest.find('\t');
  path = rest.substr(0, tab);
  rest.remove_prefix(tab == std::string_view::npos ? rest.size() : tab + 1);
  // A record's escapes were checked when it was read or made.
  if (path.find('\\') != std::string_view::npos && UnescapeInto(storage, path)) path = storage;
  return true;
}

std::string CommandLogHeader(unsigned version) {
  return std::string(kHeaderStart) + std::to_string(version);
}

std::string FormatCommandRecord(const CommandRecord& record, unsigned version) {
  std::string line(record.succeeded ? kSucceeded : kFailed);
  line += '\t';
  AppendEscaped(line, record.output);
  if (version >= 2) {
    AppendOptional(line, record.durationMilliseconds);
    AppendOptional(line, record.outputTime);
  }
  line += '\t';
  AppendEscaped(line, record.command);
  line += '\n';
  return line;
}

std::string FormatDepfileRecord(const DepfileRecord& record) {
  std::string line(kDepfile);
  line += '\t';
  AppendEscaped(line, record.output);
  line += '\t';
  line += std::to_string(record.depfileTime);
  if (!record.prerequisites.empty()) {
    line += '\t';
    line += record.prerequisites;
  }
  line += '\n';
  return line;
}

namespace {

/// The command record `line` holds, its output left empty and given apart, escaped, in
/// `output`; nullopt when the line is malformed or of the other kind.
std::optional<CommandRecord> CommandRecordOf(std::string_view line, std::string_view& output) {
  Fields fields(line);
  std::string_view kind, duration, time, command;
  // Either form is read in a log of either version: a run that appends to a log in its own
  // version may find it rewritten in another meanwhile.
  const std::size_t count = fields.Left();
  if ((count != 3 && count != 5) || !fields.Next(kind) || (kind != kSucceeded && kind != kFailed) ||
      !fields.Next(output) || output.empty())
    return std::nullopt;
  CommandRecord record;
  record.succeeded = kind == kSucceeded;
  if (count == 5 &&
      !(fields.Next(duration) && OptionalDecimal(duration, record.durationMilliseconds) &&
        fields.Next(time) && OptionalDecimal(time, record.outputTime)))
    return std::nullopt;
  fields.Next(command);
  if (!UnescapeInto(record.command, command)) return std::nullopt;
  return record;
}

/// The depfile record `line` holds, as CommandRecordOf gives a command record.
std::optional<DepfileRecord> DepfileRecordOf(std::string_view line, std::string_view& output) {
  Fields fields(line);
  std::string_view kind, time;
  if (!fields.Next(kind) || !fields.Next(output) || !fields.Next(time)) return std::nullopt;
  const std::optional<std::uint64_t> depfileTime = Decimal(time);
  if (kind != kDepfile || output.empty() || !depfileTime) return std::nullopt;
  DepfileRecord record;
  record.depfileTime = *depfileTime;
  if (fields.AtEnd()) return record;
  // Taken in one piece: no field empty (none at either end, no two tabs in a row), and every
  // escape one this format writes.
  const std::string_view paths = fields.Rest();
  if (paths.empty() || paths.front() == '\t' || paths.back() == '\t' ||
      paths.find("\t\t") != std::string_view::npos)
    return std::nullopt;
  if (paths.find('\\') != std::string_view::npos) {
    std::string unescaped;
    std::string_view field;
    while (fields.Next(field)) {
      if (!UnescapeInto(unescaped, field)) return std::nullopt;
    }
  }
  record.prerequisites.assign(paths);
  return record;
}

/// The record with its output put back from the escaped `output`; nullopt when that is
/// malformed.
template <typename Record>
std::optional<Record> WithOutput(std::optional<Record> record, std::string_view output) {
  if (record && !UnescapeInto(record->output, output)) return std::nullopt;
  return record;
}

}  // namespace

std::optional<CommandRecord> ParseCommandRecord(std::string_view line) {
  std::string_view output;
  std::optional<CommandRecord> record = CommandRecordOf(line, output);
  return WithOutput(std::move(record), output);
}

std::optional<DepfileRecord> ParseDepfileRecord(std::string_view line) {
  std::string_view output;
  std::optional<DepfileRecord> record = DepfileRecordOf(line, output);
  return WithOutput(std::move(record), output);
}

void CommandLogReader::Take(std::string_view piece, const RecordTaker& record) {
  if (!piece.empty()) empty_ = false;
  // The header is at most its start and a version of a few digits.
  const std::size_t headerBound = kHeaderStart.size() + 9;
  while (state_ != State::kNotALog && !piece.empty()) {
    const std::size_t end = piece.find('\n');
    if (end == std::string_view::npos) {
      line_.append(piece);
      // A first line longer than any header is not the header: the rest need not be kept.
      if (state_ == State::kHeader && line_.size() > headerBound) state_ = State::kNotALog;
      return;
    }
    std::string_view line = piece.substr(0, end);
    if (!line_.empty()) {
      line_.append(line);
      line = line_;
    }
    TakeLine(line, record);
    line_.clear();
    piece.remove_prefix(end + 1);
  }
}

void CommandLogReader::TakeLine(std::string_view line, const RecordTaker& record) {
  if (state_ == State::kHeader) {
    state_ = State::kNotALog;
    if (!line.starts_with(kHeaderStart)) return;
    const std::optional<std::uint64_t> version = Decimal(line.substr(kHeaderStart.size()));
    // "01" is no version this format writes.
    if (!version || *version < kOldestCommandLogVersion || *version > kCommandLogVersion ||
        line != CommandLogHeader(static_cast<unsigned>(*version)))
      return;
    version_ = static_cast<unsigned>(*version);
    state_ = State::kRecords;
    return;
  }
  if (line.find('\r') != std::string_view::npos) return;
  std::string_view output;
  std::optional<LogRecord> found;
  if (line.starts_with(kDepfile)) {
    if (std::optional<DepfileRecord> depfile = DepfileRecordOf(line, output))
      found.emplace(std::move(*depfile));
  } else if (std::optional<CommandRecord> command = CommandRecordOf(line, output)) {
    found.emplace(std::move(*command));
  }
  if (!found) return;
  // An output without an escape is handed over where it stands in the line.
  if (output.find('\\') != std::string_view::npos) {
    if (!UnescapeInto(output_, output)) return;
    output = output_;
  }
  record(output, std::move(*found));
}

}  // namespace vexor
