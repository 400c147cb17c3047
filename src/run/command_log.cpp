#include "run/command_log.h"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

namespace vexor {

namespace {

void Keep(CommandLog::Entry& entry, CommandRecord&& record) {
  entry.command = std::move(record);
}
void Keep(CommandLog::Entry& entry, DepfileRecord&& record) {
  entry.depfile = std::move(record);
}

using Entries = std::unordered_map<std::string, CommandLog::Entry>;

/// The last record of each kind for each output of the log `text`, read a record at a time so
/// that only those are kept; `count` is how many records the text holds. nullopt when `text`
/// is not a log.
std::optional<Entries> LiveEntries(std::string_view text, std::size_t& count) {
  CommandLogReader reader(text);
  if (!reader.IsLog()) return std::nullopt;
  Entries entries;
  count = 0;
  while (std::optional<LogRecord> record = reader.Next()) {
    ++count;
    std::visit(
        [&entries](auto& kind) {
          // The key is copied only for an output not seen before.
          Keep(entries.try_emplace(kind.output).first->second, std::move(kind));
        },
        *record);
  }
  return entries;
}

std::size_t LiveCount(const Entries& entries) {
  std::size_t live = 0;
  for (const auto& [output, entry] : entries)
    live += entry.command.has_value() + entry.depfile.has_value();
  return live;
}

}  // namespace

std::optional<std::string> CompactedCommandLog(std::string_view text) {
  std::size_t count = 0;
  const std::optional<Entries> entries = LiveEntries(text, count);
  if (!entries) return std::nullopt;
  const std::size_t live = LiveCount(*entries);
  if (count - live <= live) return std::nullopt;
  std::vector<const Entries::value_type*> outputs;
  outputs.reserve(entries->size());
  for (const auto& output : *entries)
    outputs.push_back(&output);
  std::sort(outputs.begin(), outputs.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string compacted(kCommandLogHeader);
  compacted += '\n';
  for (const auto* output : outputs) {
    const CommandLog::Entry& entry = output->second;
    if (entry.command) compacted += FormatCommandRecord(*entry.command);
    if (entry.depfile) compacted += FormatDepfileRecord(*entry.depfile);
  }
  return compacted;
}

CommandLog::OpenResult CommandLog::Open(Host& host, const std::string& path, bool mayCompact) {
  path_.clear();
  entries_.clear();
  prefix_.clear();
  std::size_t count = 0;
  {
    // The text is let go before a compaction reads the file again.
    std::string text;
    if (host.FileExists(path)) text = host.ReadFile(path);
    std::optional<Entries> entries = LiveEntries(text, count);
    if (!entries) return OpenResult::kNotALog;
    entries_ = std::move(*entries);
    if (text.empty()) {
      prefix_.assign(kCommandLogHeader);
      prefix_ += '\n';
    } else if (text.back() != '\n') {
      // The line cut short is ended with a CR that marks it, so that it never reads as a
      // record; the next record starts on a fresh line.
      prefix_.assign("\r\n");
    }
  }
  path_ = path;
  // Busy means another run holds the log's lock: it is compacted another time.
  const std::size_t live = LiveCount(entries_);
  if (mayCompact && count - live > live && host.RewriteUnlessBusy(path, CompactedCommandLog)) {
    prefix_.clear();
  }
  return OpenResult::kOpened;
}

const CommandLog::Entry* CommandLog::Find(const std::string& output) const {
  auto found = entries_.find(output);
  return found == entries_.end() ? nullptr : &found->second;
}

bool CommandLog::Append(Host& host, CommandRecord record, std::optional<DepfileRecord> depfile,
                        std::string& detail) {
  std::string lines = prefix_;
  lines += FormatCommandRecord(record);
  if (depfile) lines += FormatDepfileRecord(*depfile);
  const bool appended = host.AppendRecord(path_, lines, detail);
  if (appended) prefix_.clear();
  Entry& entry = entries_[record.output];
  entry.command = std::move(record);
  if (depfile) entry.depfile = std::move(depfile);
  return appended;
}

}  // namespace vexor
