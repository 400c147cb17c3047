// The fixed old last-write time of outputs whose command failed, on Windows.

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

namespace {

// FILETIME ticks are 100 ns from 1601; SetFileTime takes 0 as "leave it".
constexpr std::uint64_t kSecond = 10000000;
constexpr std::uint64_t kMarked = kSecond + 2718281;

}  // namespace

bool IsMarkedOld(std::uint64_t time) {
  return time >= kSecond && time <= kMarked;
}

bool MarkFileOld(const std::string& path) {
  HANDLE file = ::CreateFileW(FileName(path).c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without backup semantics a directory does not open, and so is never touched.
  if (file == INVALID_HANDLE_VALUE) return false;
  const FILETIME written{static_cast<DWORD>(kMarked), static_cast<DWORD>(kMarked >> 32)};
  const bool set = ::SetFileTime(file, nullptr, nullptr, &written) != 0;
  ::CloseHandle(file);
  return set;
}

}  // namespace vexor::platform
