#include "run/command_log.h"

#include <utility>
#include <vector>

namespace vexor {

namespace {

/// The records' indexes that are the last of their output, in file order.
std::vector<std::size_t> LiveRecords(const std::vector<CommandRecord>& records) {
  std::unordered_map<std::string_view, std::size_t> last;
  for (std::size_t i = 0; i < records.size(); ++i)
    last[records[i].output] = i;
  std::vector<std::size_t> live;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (last[records[i].output] == i) live.push_back(i);
  }
  return live;
}

}  // namespace

std::optional<std::string> CompactedCommandLog(std::string_view text) {
  const std::optional<std::vector<CommandRecord>> records = ParseCommandLog(text);
  if (!records) return std::nullopt;
  const std::vector<std::size_t> live = LiveRecords(*records);
  if (records->size() - live.size() <= live.size()) return std::nullopt;
  std::string compacted(kCommandLogHeader);
  compacted += '\n';
  for (std::size_t i : live)
    compacted += FormatCommandRecord((*records)[i]);
  return compacted;
}

CommandLog::OpenResult CommandLog::Open(Host& host, const std::string& path, bool mayCompact) {
  path_.clear();
  records_.clear();
  std::string text;
  if (host.FileExists(path)) text = host.ReadFile(path);
  std::optional<std::vector<CommandRecord>> records = ParseCommandLog(text);
  if (!records) return OpenResult::kNotALog;
  path_ = path;
  for (CommandRecord& record : *records) {
    std::string output = record.output;
    records_.insert_or_assign(std::move(output), std::move(record));
  }
  prefix_.clear();
  if (text.empty()) {
    prefix_.assign(kCommandLogHeader);
    prefix_ += '\n';
  } else if (text.back() != '\n') {
    // The torn line stays a line of its own; the next record starts on a fresh one.
    prefix_.assign(1, '\n');
  }
  // Busy means another run has the log open: it is compacted another time.
  if (mayCompact && records->size() - records_.size() > records_.size() &&
      host.RewriteUnlessBusy(path, CompactedCommandLog)) {
    prefix_.clear();
  }
  return OpenResult::kOpened;
}

const CommandRecord* CommandLog::Find(const std::string& output) const {
  auto found = records_.find(output);
  return found == records_.end() ? nullptr : &found->second;
}

bool CommandLog::Append(Host& host, CommandRecord record, std::string& detail) {
  std::string line = prefix_;
  line += FormatCommandRecord(record);
  const bool appended = host.AppendRecord(path_, line, detail);
  if (appended) prefix_.clear();
  std::string output = record.output;
  records_.insert_or_assign(std::move(output), std::move(record));
  return appended;
}

}  // namespace vexor
