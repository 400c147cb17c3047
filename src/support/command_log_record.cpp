#include "support/command_log_record.h"

#include <utility>

namespace vexor {

namespace {

constexpr std::string_view kSucceeded = "ok";
constexpr std::string_view kFailed = "failed";
constexpr std::string_view kDepfile = "depfile";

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

/// The text of one escaped field; nullopt for an escape this format does not write.
std::optional<std::string> Unescaped(std::string_view field) {
  if (field.find('\\') == std::string_view::npos) return std::string(field);
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      text += field[i];
      continue;
    }
    if (++i == field.size()) return std::nullopt;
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
        return std::nullopt;
    }
  }
  return text;
}

/// The tab-separated fields of `line`.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

}  // namespace

std::string FormatCommandRecord(const CommandRecord& record) {
  std::string line(record.succeeded ? kSucceeded : kFailed);
  line += '\t';
  AppendEscaped(line, record.output);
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
  for (const std::string& path : record.prerequisites) {
    line += '\t';
    AppendEscaped(line, path);
  }
  line += '\n';
  return line;
}

std::optional<CommandRecord> ParseCommandRecord(std::string_view line) {
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.size() != 3 || (fields[0] != kSucceeded && fields[0] != kFailed)) return std::nullopt;
  std::optional<std::string> output = Unescaped(fields[1]);
  std::optional<std::string> command = Unescaped(fields[2]);
  if (!output || !command || output->empty()) return std::nullopt;
  return CommandRecord{fields[0] == kSucceeded, std::move(*output), std::move(*command)};
}

std::optional<DepfileRecord> ParseDepfileRecord(std::string_view line) {
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.size() < 3 || fields[0] != kDepfile) return std::nullopt;
  DepfileRecord record;
  std::optional<std::string> output = Unescaped(fields[1]);
  const std::string_view time = fields[2];
  if (!output || output->empty() || time.empty() || time.size() > 20 ||
      time.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  record.output = std::move(*output);
  for (char digit : time)
    record.depfileTime = record.depfileTime * 10 + (digit - '0');
  for (std::size_t i = 3; i < fields.size(); ++i) {
    std::optional<std::string> path = Unescaped(fields[i]);
    if (!path || path->empty()) return std::nullopt;
    record.prerequisites.push_back(std::move(*path));
  }
  return record;
}

void CommandLogReader::Take(std::string_view piece,
                            const std::function<void(LogRecord&&)>& record) {
  if (!piece.empty()) empty_ = false;
  while (state_ != State::kNotALog && !piece.empty()) {
    const std::size_t end = piece.find('\n');
    if (end == std::string_view::npos) {
      line_.append(piece);
      // A first line longer than the header is not the header: the rest need not be kept.
      if (state_ == State::kHeader && line_.size() > kCommandLogHeader.size())
        state_ = State::kNotALog;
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

void CommandLogReader::TakeLine(std::string_view line,
                                const std::function<void(LogRecord&&)>& record) {
  if (state_ == State::kHeader) {
    state_ = line == kCommandLogHeader ? State::kRecords : State::kNotALog;
    return;
  }
  if (line.find('\r') != std::string_view::npos) return;
  if (line.starts_with(kDepfile)) {
    if (std::optional<DepfileRecord> depfile = ParseDepfileRecord(line))
      record(std::move(*depfile));
  } else if (std::optional<CommandRecord> command = ParseCommandRecord(line)) {
    record(std::move(*command));
  }
}

}  // namespace vexor
