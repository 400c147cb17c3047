#include "run/command_log.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vexor {

namespace {

// A command record drops the depfile record before it: the depfile record of the same command's
// end follows it.
void Keep(CommandLog::Entry& entry, CommandRecord&& record) {
  entry.command = std::move(record);
  entry.depfile.reset();
}
void Keep(CommandLog::Entry& entry, DepfileRecord&& record) {
  entry.depfile = std::move(record);
}

using Entries = CommandLog::Entries;

/// The last record of each kind for each output of a log, read a piece at a time so that only
/// those are kept.
struct LiveRecords {
  CommandLogReader reader;
  Entries entries;
  std::size_t count = 0;  ///< the records read

  void Read(Host& host, const std::string& path) {
    const CommandLogReader::RecordTaker take = [this](std::string_view output, LogRecord&& record) {
      ++count;
      // The output is the key alone, made only for an output not seen before.
      auto found = entries.find(output);
      if (found == entries.end()) found = entries.emplace(output, CommandLog::Entry{}).first;
      std::visit([&found](auto& kind) { Keep(found->second, std::move(kind)); }, record);
    };
    host.ReadFileInPieces(path, [&](std::string_view piece) { reader.Take(piece, take); });
  }
  /// Whether the records replaced by later ones outnumber the live ones.
  bool MostlyDead() const {
    std::size_t live = 0;
    for (const auto& [output, entry] : entries)
      live += entry.command.has_value() + entry.depfile.has_value();
    return count - live > live;
  }
};

}  // namespace

std::optional<std::string> CompactedCommandLog(Host& host, const std::string& path) {
  LiveRecords log;
  log.Read(host, path);
  if (!log.reader.IsLog() || !log.MostlyDead()) return std::nullopt;
  // Written in the current version, whichever version the file had.
  std::vector<Entries::value_type*> outputs;
  outputs.reserve(log.entries.size());
  for (auto& output : log.entries)
    outputs.push_back(&output);
  std::sort(outputs.begin(), outputs.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string compacted = CommandLogHeader();
  compacted += '\n';
  for (auto* output : outputs) {
    CommandLog::Entry& entry = output->second;
    if (entry.command) {
      entry.command->output = output->first;
      compacted += FormatCommandRecord(*entry.command);
    }
    if (entry.depfile) {
      entry.depfile->output = output->first;
      compacted += FormatDepfileRecord(*entry.depfile);
    }
  }
  return compacted;
}

CommandLog::OpenResult CommandLog::Open(Host& host, const std::string& path, bool mayCompact) {
  path_.clear();
  entries_.clear();
  prefix_.clear();
  LiveRecords log;
  if (host.FileExists(path)) log.Read(host, path);
  if (!log.reader.IsLog()) return OpenResult::kNotALog;
  path_ = path;
  const bool compact = mayCompact && log.MostlyDead();
  entries_ = std::move(log.entries);
  // A line cut short is ended by the append itself, which looks at the file's last byte then:
  // another run may tear the log after this one has read it.
  version_ = log.reader.Version();
  if (log.reader.Empty()) {
    prefix_ = CommandLogHeader();
    prefix_ += '\n';
  }
  // Busy means another run holds the log's lock: it is compacted another time.
  if (compact &&
      host.RewriteUnlessBusy(path, [&host, &path] { return CompactedCommandLog(host, path); })) {
    prefix_.clear();
    version_ = kCommandLogVersion;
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
  lines += FormatCommandRecord(record, version_);
  if (depfile) lines += FormatDepfileRecord(*depfile);
  const bool appended = host.AppendRecord(path_, lines, detail);
  if (appended) prefix_.clear();
  Entry& entry = entries_[std::move(record.output)];
  record.output.clear();
  entry.command = std::move(record);
  entry.depfile = std::move(depfile);
  if (entry.depfile) entry.depfile->output.clear();
  return appended;
}

}  // namespace vexor
