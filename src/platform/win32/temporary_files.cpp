// Temporary files on Windows, in the directory GetTempPath gives (TMP, TEMP, the profile's).

#include <cerrno>
#include <cstring>

#include "platform/captured_text.h"
#include "platform/win32/system_error.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

std::FILE* OpenSpillFile(std::string& detail) {
  wchar_t directory[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, directory) == 0) {
    detail = SystemErrorText("GetTempPath", "");
    return nullptr;
  }
  if (::GetTempFileNameW(directory, L"vxr", 0, name) == 0) {
    detail = SystemErrorText("GetTempFileName", Narrow(directory));
    return nullptr;
  }
  // "D": deleted when closed; "N": not inherited by a child; "T": kept in memory while it can.
  std::FILE* file = ::_wfopen(name, L"w+bTDN");
  if (file == nullptr) {
    detail = "_wfopen(" + Narrow(name) + "): " + std::strerror(errno);
    ::DeleteFileW(name);
  }
  return file;
}

}  // namespace vexor::platform
