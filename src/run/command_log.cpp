/*
 * Keeps the newest command record and depfile record of each output in memory, backed by a log
 * file that grows by appending. Open parses the whole log, lets later records replace earlier ones
 * and may have the file compacted. Find then answers from memory, while Append writes to the file
 * and updates the same entries. Open has to come first, since it sets the path and the pending
 * prefix that Append puts before its record.
 */
#include "run/command_log.h"

#include <utility>
#include <vector>

namespace vexor {

namespace {

/// The records that are the last of their output, in file order; `dead` counts the others.
template <typename Record>
std::vector<const Record*> LiveRecords(const std::vector<Record>& records, std::size_t& dead) {
  // For outputs a, b, a the last indexes are a=2 and b=1, so records 1 and 2 are live and `dead`
  // grows by one. The keys view the records' own strings, which must stay put meanwhile.
  std::unordered_map<std::string_view, std::size_t> last;
  for (std::size_t i = 0; i < records.size(); ++i)
    last[records[i].output] = i;
  std::vector<const Record*> live;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (last[records[i].output] == i) live.push_back(&records[i]);
  }
  dead += records.size() - live.size();
  return live;
}

/// The last record of each output, by output, as the member `kind` of its entry.
template <typename Record>
void Remember(std::vector<Record>& records,
              std::unordered_map<std::string, CommandLog::Entry>& entries,
              std::optional<Record> CommandLog::Entry::*kind) {
  for (Record& record : records) {
    // Copied first, because moving the record into its entry takes its output string along.
    std::string output = record.output;
    entries[std::move(output)].*kind = std::move(record);
  }
}

}  // namespace

std::optional<std::string> CompactedCommandLog(std::string_view text) {
  const std::optional<CommandLogRecords> records = ParseCommandLog(text);
  if (!records) return std::nullopt;
  std::size_t dead = 0;
  const auto commands = LiveRecords(records->commands, dead);
  const auto depfiles = LiveRecords(records->depfiles, dead);
  // Dead records must outnumber live ones: with 2 live, 2 dead leave the file alone and 3 dead
  // rewrite it.
  if (dead <= commands.size() + depfiles.size()) return std::nullopt;
  std::string compacted(kCommandLogHeader);
  compacted += '\n';
  for (const CommandRecord* record : commands)
    compacted += FormatCommandRecord(*record);
  for (const DepfileRecord* record : depfiles)
    compacted += FormatDepfileRecord(*record);
  return compacted;
}

CommandLog::OpenResult CommandLog::Open(Host& host, const std::string& path, bool mayCompact) {
  path_.clear();
  entries_.clear();
  std::string text;
  if (host.FileExists(path)) text = host.ReadFile(path);
  std::optional<CommandLogRecords> records = ParseCommandLog(text);
  if (!records) return OpenResult::kNotALog;
  path_ = path;
  const std::size_t count = records->commands.size() + records->depfiles.size();
  Remember(records->commands, entries_, &Entry::command);
  Remember(records->depfiles, entries_, &Entry::depfile);
  prefix_.clear();
  if (text.empty()) {
    prefix_.assign(kCommandLogHeader);
    prefix_ += '\n';
  } else if (text.back() != '\n') {
    // The torn line stays a line of its own; the next record starts on a fresh one.
    prefix_.assign(1, '\n');
  }
  // Busy means another run has the log open: it is compacted another time.
  std::size_t live = 0;
  for (const auto& [output, entry] : entries_)
    live += entry.command.has_value() + entry.depfile.has_value();
  // The same threshold as in CompactedCommandLog, tested on the counts at hand before a rewrite is
  // asked for.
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
  // After a failed append the prefix stays for the next attempt.
  if (appended) prefix_.clear();
  // Updated even when the write failed, so Find still sees the record during this run. Without a
  // new depfile the earlier one stays.
  Entry& entry = entries_[record.output];
  entry.command = std::move(record);
  if (depfile) entry.depfile = std::move(depfile);
  return appended;
}

}  // namespace vexor
