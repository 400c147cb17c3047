#include "support/command_log_record.h"

namespace vexor {

namespace {

constexpr std::string_view kSucceeded = "ok";
constexpr std::string_view kFailed = "failed";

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

std::optional<CommandRecord> ParseCommandRecord(std::string_view line) {
  const std::size_t first = line.find('\t');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = line.find('\t', first + 1);
  if (second == std::string_view::npos || line.find('\t', second + 1) != std::string_view::npos)
    return std::nullopt;
  const std::string_view kind = line.substr(0, first);
  if (kind != kSucceeded && kind != kFailed) return std::nullopt;
  std::optional<std::string> output = Unescaped(line.substr(first + 1, second - first - 1));
  std::optional<std::string> command = Unescaped(line.substr(second + 1));
  if (!output || !command || output->empty()) return std::nullopt;
  return CommandRecord{kind == kSucceeded, std::move(*output), std::move(*command)};
}

std::optional<std::vector<CommandRecord>> ParseCommandLog(std::string_view text) {
  std::vector<CommandRecord> records;
  if (text.empty()) return records;
  const std::size_t headerEnd = text.find('\n');
  if (headerEnd == std::string_view::npos || text.substr(0, headerEnd) != kCommandLogHeader)
    return std::nullopt;
  std::size_t at = headerEnd + 1;
  for (;;) {
    const std::size_t end = text.find('\n', at);
    // A last line without its LF is a record whose write was cut short.
    if (end == std::string_view::npos) break;
    if (std::optional<CommandRecord> record = ParseCommandRecord(text.substr(at, end - at)))
      records.push_back(std::move(*record));
    at = end + 1;
  }
  return records;
}

}  // namespace vexor
