#pragma once

// The one way into the Windows API: lean, without the min/max macros and without the macros
// that would rename the platform layer's own functions. Also the text conversion every call
// goes through: the program's text is UTF-8, the system's is UTF-16.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// GetTickCount64 needs Windows Vista or later; Windows 7 is the floor.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif

#include <windows.h>

// <windows.h> maps DeleteFile to DeleteFileA or DeleteFileW; the name is ours in
// vexor::platform, so the W function is called by its full name instead.
#undef DeleteFile

#include <string>
#include <string_view>

namespace vexor::platform {

/// The program's text as UTF-16 for a W call: UTF-8, or, when the bytes are not valid UTF-8
/// (a script saved in the system's code page), the ANSI code page.
std::wstring Wide(std::string_view text);
/// The system's UTF-16 text as UTF-8.
std::string Narrow(std::wstring_view text);
/// `path` as a W call on a file takes it: as written while it fits MAX_PATH, longer in the
/// \\?\ form, so that a file in a deep folder is reached as any other.
std::wstring FileName(const std::string& path);

}  // namespace vexor::platform
