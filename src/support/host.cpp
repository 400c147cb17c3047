#include "support/host.h"

#include "platform/platform.h"
#include "support/fatal.h"

namespace vexor {

bool SystemHost::FileExists(const std::string& path) {
  return platform::FileExists(path);
}

std::optional<std::uint64_t> SystemHost::FileTime(const std::string& path) {
  return platform::FileTime(path);
}

void SystemHost::WriteFile(const std::string& path, std::string_view content) {
  std::string detail;
  auto status = platform::WriteWholeFile(path, content, detail);
  if (status != platform::FileStatus::kOk) FatalFile(status, detail);
}

bool SystemHost::DeleteFile(const std::string& path) {
  return platform::DeleteFile(path);
}

std::uint32_t SystemHost::LaunchProcess(const std::string& commandLine) {
  return platform::LaunchProcess(commandLine);
}

std::string SystemHost::CurrentDirectory() {
  return platform::CurrentDirectory();
}

bool SystemHost::ChangeDirectory(const std::string& path) {
  return platform::ChangeDirectory(path);
}

std::string SystemHost::AbsolutePath(const std::string& name) {
  return platform::AbsolutePath(name);
}

}  // namespace vexor
