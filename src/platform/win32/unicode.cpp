// UTF-8 <-> UTF-16 for the Windows calls.

#include "platform/win32/windows_api.h"

namespace vexor::platform {

std::wstring Wide(std::string_view text) {
  // MultiByteToWideChar fails on a length of zero, so empty text must not reach it.
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  UINT page = CP_UTF8;
  DWORD flags = MB_ERR_INVALID_CHARS;
  // This call only measures. With MB_ERR_INVALID_CHARS one malformed sequence makes it return 0,
  // and the whole text is then read as ANSI, not just the bad bytes.
  int length = ::MultiByteToWideChar(page, flags, text.data(), size, nullptr, 0);
  if (length == 0) {
    page = CP_ACP;
    flags = 0;
    length = ::MultiByteToWideChar(page, flags, text.data(), size, nullptr, 0);
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(page, flags, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  // Without WC_ERR_INVALID_CHARS an unpaired surrogate becomes U+FFFD instead of failing the call.
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace vexor::platform
