#include "run/running_commands.h"

#include <algorithm>

#include "support/ascii.h"

namespace vexor {

namespace {

constexpr std::uint64_t kUnknownRank = static_cast<std::uint64_t>(-1);

/// Whether `c` separates the parts of a file name: "/", and with `windowsNames` "\" too.
bool IsSeparator(char c, bool windowsNames) {
  return c == '/' || (windowsNames && c == '\\');
}

/// The part of an OutputKey after its last "/".
std::string_view KeyLastPart(std::string_view key) {
  return key.substr(key.rfind('/') + 1);
}

/// Where a queued command's duration ranks it, the highest first: an unknown one above all.
std::uint64_t Rank(const std::optional<std::uint64_t>& duration) {
  return duration ? std::min(*duration, kUnknownRank - 1) : kUnknownRank;
}

}  // namespace

void RunningCommands::Add(RunningCommand command) {
  commands_.push_back(std::move(command));
}

std::optional<RunningCommand> RunningCommands::Take(std::uint64_t id) {
  auto it = std::find_if(commands_.begin(), commands_.end(),
                         [id](const RunningCommand& c) { return c.id == id; });
  if (it == commands_.end()) return std::nullopt;
  // Moved out before the erase, which shifts later commands into this place and makes the iterator
  // invalid.
  RunningCommand command = std::move(*it);
  commands_.erase(it);
  return command;
}

bool RunningCommands::Produces(std::string_view key) const {
  if (!queuedKeys_.empty() && queuedKeys_.count(std::string(key)) != 0) return true;
  return std::any_of(commands_.begin(), commands_.end(), [key](const RunningCommand& c) {
    return !c.guarded.key.empty() && c.guarded.key == key;
  });
}

bool RunningCommands::MayProduce(std::string_view last, bool windowsNames) const {
  // The keys are folded already; the name's letters are folded as OutputKey folds them.
  auto same = [windowsNames](char a, char b) { return (windowsNames ? LowerAscii(a) : a) == b; };
  if (!queuedLastParts_.empty()) {
    std::string folded(last);
    for (char& c : folded)
      c = windowsNames ? LowerAscii(c) : c;
    if (queuedLastParts_.count(folded) != 0) return true;
  }
  return std::any_of(commands_.begin(), commands_.end(), [&](const RunningCommand& c) {
    std::string_view key = c.guarded.key;
    if (key.size() <= last.size() || key[key.size() - last.size() - 1] != '/') return false;
    return std::equal(last.begin(), last.end(), key.end() - static_cast<long>(last.size()), same);
  });
}

void RunningCommands::Queue(QueuedCommand command) {
  const std::string& key = command.command.guarded.key;
  if (!key.empty()) {
    queuedKeys_.insert(key);
    queuedLastParts_.emplace(KeyLastPart(key));
  }
  // A multimap keeps equal keys in the order they came.
  queue_.emplace(Rank(command.duration), std::move(command.command));
}

std::optional<RunningCommand> RunningCommands::TakeNextQueued() {
  if (queue_.empty()) return std::nullopt;
  RunningCommand command = std::move(queue_.begin()->second);
  queue_.erase(queue_.begin());
  if (!command.guarded.key.empty()) {
    queuedKeys_.erase(queuedKeys_.find(command.guarded.key));
    queuedLastParts_.erase(queuedLastParts_.find(std::string(KeyLastPart(command.guarded.key))));
  }
  return command;
}

void RunningCommands::DropQueued() {
  queue_.clear();
  queuedKeys_.clear();
  queuedLastParts_.clear();
}

std::string_view LastPart(std::string_view name, bool windowsNames) {
  std::size_t start = name.size();
  while (start > 0 && !IsSeparator(name[start - 1], windowsNames))
    --start;
  std::string_view last = name.substr(start);
  if (last.empty() || last == "." || last == "..") return {};
  if (windowsNames &&
      (last.find(':') != std::string_view::npos || last.back() == '.' || last.back() == ' '))
    return {};
  return last;
}

namespace {

/// Whether the POSIX path `absolute` starts at the root and has no empty, "." or ".." part:
/// whether it is its own key. One pass, as a key is made for every output a dependency line
/// checks with the log on.
bool IsOwnKey(std::string_view absolute) {
  if (!absolute.starts_with('/') || absolute.ends_with('/')) return false;
  for (std::size_t i = 1; i < absolute.size(); ++i) {
    if (absolute[i - 1] == '/' && (absolute[i] == '/' || absolute[i] == '.')) return false;
  }
  return true;
}

}  // namespace

std::string OutputKey(std::string path, bool windowsNames) {
  if (!windowsNames && IsOwnKey(path)) return path;
  const std::string_view absolute = path;
  auto separator = [windowsNames](char c) { return IsSeparator(c, windowsNames); };
  std::vector<std::string_view> parts;
  parts.reserve(
      static_cast<std::size_t>(std::count_if(absolute.begin(), absolute.end(), separator)) + 1);
  std::size_t at = 0;
  while (at < absolute.size()) {
    std::size_t end = at;
    while (end < absolute.size() && !separator(absolute[end]))
      ++end;
    std::string_view part = absolute.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    // ".." never climbs above the root, nor above a drive ("C:").
    bool drive = windowsNames && parts.size() == 1 && parts[0].back() == ':';
    if (part != "..") {
      parts.push_back(part);
    } else if (!parts.empty() && !drive) {
      parts.pop_back();
    }
  }
  std::string key = !absolute.empty() && separator(absolute[0]) ? "/" : "";
  key.reserve(absolute.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) key += '/';
    key += parts[i];
  }
  if (windowsNames) {
    for (char& c : key)
      c = LowerAscii(c);
  }
  return key;
}

}  // namespace vexor
