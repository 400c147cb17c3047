// The fixed old last-write time of outputs whose command failed, on Windows.

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

namespace {

// FILETIME ticks are 100 ns from 1601. The time is 1980-01-02 00:00:00.2718281 UTC: the earliest
// day every Windows file system keeps (FAT's dates start with 1980, in local time and steps of
// 2 s; wine's hosts clamp anything before 1901), and a day away from the 1980-01-01 a zip
// archive gives the files it holds.
constexpr std::uint64_t kSecond = 10000000;
constexpr std::uint64_t kWholeSeconds = (11644473600ull + 315619200ull) * kSecond;
constexpr std::uint64_t kMarked = kWholeSeconds + 2718281;

}  // namespace

bool IsMarkedOld(std::uint64_t time) {
  // A file system that keeps 2 s steps rounds the time down to the even second before it.
  return time >= kWholeSeconds - 2 * kSecond && time <= kMarked;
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
