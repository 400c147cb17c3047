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

std::uint32_t FakeHost::LaunchProcess(const std::string& commandLine) {
  launched.push_back(commandLine);
  if (launched.size() == interruptAtLaunch) interruption = interruptBy;
  if (onLaunch) onLaunch(commandLine);
  if (exitCodes.empty()) return 0;
  std::uint32_t code = exitCodes.front();
  exitCodes.pop_front();
  return code;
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
