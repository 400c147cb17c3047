/*
 * Plays out directory changes and process launches in the walk's own state alone. Launched and
 * started commands both pass through Record, which stores a recognised compile with the value
 * `directory_` has at that moment. Started ids then queue in `started_` until a wait takes them.
 */
#include "support/compile_walk.h"

#include <utility>

namespace vexor {

namespace {

/// `name` taken from the directory `base`: a name that begins with "/" or "\\", or with a drive
/// ("C:"), stands alone.
std::string JoinPath(const std::string& base, const std::string& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return name;
  if (name.size() >= 2 && name[1] == ':') return name;
  // An empty base adds no separator, since "/" before the name would make it absolute.
  if (base.empty() || base.back() == '/' || base.back() == '\\') return base + name;
  return base + "/" + name;
}

}  // namespace

CompileWalkHost::CompileWalkHost(Host& inner, std::string_view shellPrefix)
    : inner_(inner),
      prefix_(std::string(shellPrefix) + " "),
      directory_(inner.CurrentDirectory()) {}

bool CompileWalkHost::DoChangeDirectory(const std::string& path, std::string& /*detail*/) {
  directory_ = JoinPath(directory_, path);
  return true;
}

void CompileWalkHost::Record(std::string_view commandLine) {
  if (commandLine.starts_with(prefix_)) commandLine.remove_prefix(prefix_.size());
  if (std::optional<CompileCommand> compile = RecogniseCompile(commandLine))
    entries_.push_back({directory_, std::move(*compile)});
}

std::uint32_t CompileWalkHost::DoLaunchProcess(const std::string& commandLine) {
  Record(commandLine);
  return 0;
}

std::uint64_t CompileWalkHost::DoStartProcess(const std::string& commandLine) {
  Record(commandLine);
  // Ids begin at 1, and queueing them at the back makes waits return them in start order.
  started_.push_back(++lastId_);
  return lastId_;
}

std::optional<EndedProcess> CompileWalkHost::DoWaitForProcess(bool) {
  if (started_.empty()) return std::nullopt;
  EndedProcess ended;
  ended.id = started_.front();
  started_.pop_front();
  return ended;
}

}  // namespace vexor
