#include "platform/win32/system_error.h"

#include "platform/win32/windows_api.h"

namespace vexor::platform {

std::string SystemErrorText(const char* call, const std::string& subject) {
  DWORD code = ::GetLastError();
  wchar_t text[512];
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text / sizeof text[0], nullptr);
  // The system's messages end in ".\r\n"; a code without a message still says which it was.
  while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                        text[length - 1] == L' ' || text[length - 1] == L'.')) {
    --length;
  }
  std::string result = std::string(call) + "(" + subject + "): ";
  if (length == 0) return result + "error " + std::to_string(code);
  return result + Narrow(std::wstring_view(text, length));
}

}  // namespace vexor::platform
