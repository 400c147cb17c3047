#include "kit/fake_host.h"

#include "support/fatal.h"

namespace kit {

std::optional<std::uint64_t> FakeHost::FileTime(const std::string& path) {
  ++fileTimeCalls;
  auto it = files.find(Resolve(path));
  if (it == files.end()) return std::nullopt;
  return it->second.time;
}

std::string FakeHost::ReadFile(const std::string& path) {
  auto it = files.find(Resolve(path));
  if (it == files.end()) vexor::Fatal("File open failure", path);
  return it->second.content;
}

void FakeHost::WriteFile(const std::string& path, std::string_view content) {
  if (failWrites) vexor::Fatal("Disk full error", path);
  Put(path, std::string(content));
}

FakeHost::ProcessHandle FakeHost::StartProcess(const std::string& commandLine) {
  launched.push_back(commandLine);
  const auto handle = static_cast<ProcessHandle>(launched.size());
  if (launched.size() == interruptAtLaunch) interruption = interruptBy;
  std::uint32_t code = 0;
  if (!exitCodes.empty()) {
    code = exitCodes.front();
    exitCodes.pop_front();
  }
  std::uint64_t duration = 1;
  if (!durations.empty()) {
    duration = durations.front();
    durations.pop_front();
  }
  running_.push_back({handle, commandLine, code, milliseconds + duration});
  return handle;
}

FakeHost::Ended FakeHost::WaitForAnyProcess() {
  if (running_.empty()) vexor::Fatal("Fake host: a wait with no command running");
  auto first = running_.begin();
  for (auto it = running_.begin(); it != running_.end(); ++it) {
    if (it->endsAt < first->endsAt) first = it;
  }
  const Running ended = *first;
  running_.erase(first);
  milliseconds = ended.endsAt;
  if (onEnd) onEnd(ended.commandLine);
  return {ended.handle, ended.exitCode};
}

std::uint32_t FakeHost::LaunchProcess(const std::string& commandLine) {
  const ProcessHandle handle = StartProcess(commandLine);
  for (;;) {
    const Ended ended = WaitForAnyProcess();
    if (ended.handle == handle) return ended.exitCode;
  }
}

std::optional<std::string> FakeHost::EnvironmentText(const char* name) {
  auto it = environment.find(name);
  if (it == environment.end()) return std::nullopt;
  return it->second;
}

bool FakeHost::ChangeDirectory(const std::string& path) {
  std::string target = Resolve(path);
  if (directories.count(target) == 0) return false;
  cwd = target;
  return true;
}

std::string FakeHost::Resolve(const std::string& name) const {
  if (!name.empty() && name[0] == '/') return name;
  return cwd + "/" + name;
}

}  // namespace kit
