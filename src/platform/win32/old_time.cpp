// The fixed old last-write time of outputs whose command failed, on Windows.

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

bool MarkFileOld(const std::string& path) {
  HANDLE file = ::CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without backup semantics a directory does not open, and so is never touched.
  if (file == INVALID_HANDLE_VALUE) return false;
  const FILETIME written{1, 0};
  const bool set = ::SetFileTime(file, nullptr, nullptr, &written) != 0;
  ::CloseHandle(file);
  return set;
}

}  // namespace vexor::platform
