// Files and the current directory on Windows.

#include <algorithm>

#include "platform/platform.h"
#include "platform/win32/system_error.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

namespace {

// ReadFile and WriteFile count in 32 bits; larger texts go in pieces.
constexpr std::size_t kFilePiece = std::size_t{1} << 30;

/// Opens an existing file for reading, shared with no one. A directory cannot be opened
/// this way (CreateFile needs backup semantics for one), so it counts as missing.
HANDLE OpenForReading(const std::string& path) {
  return ::CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<std::string> CurrentDirectory(std::string& detail) {
  std::wstring buffer;
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  // The size asked for includes the terminator; the answer without it means it fitted.
  while (size > buffer.size()) {
    buffer.resize(size);
    size = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (size == 0) {
    detail = SystemErrorText("GetCurrentDirectory", ".");
    return std::nullopt;
  }
  buffer.resize(size);
  return Narrow(buffer);
}

bool ChangeDirectory(const std::string& path) {
  return ::SetCurrentDirectoryW(Wide(path).c_str()) != 0;
}

std::string AbsolutePath(const std::string& name) {
  std::wstring wideName = Wide(name);
  std::wstring buffer;
  DWORD size = ::GetFullPathNameW(wideName.c_str(), 0, nullptr, nullptr);
  while (size > buffer.size()) {
    buffer.resize(size);
    size = ::GetFullPathNameW(wideName.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(),
                              nullptr);
  }
  // A name the system cannot resolve (an empty one, say) is used as it stands.
  if (size == 0) return name;
  buffer.resize(size);
  return Narrow(buffer);
}

bool FileExists(const std::string& path) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

std::optional<std::uint64_t> FileTime(const std::string& path) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  FILETIME written{};
  BOOL ok = ::GetFileTime(file, nullptr, nullptr, &written);
  ::CloseHandle(file);
  if (!ok) return std::nullopt;
  return (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
}

FileStatus ReadWholeFile(const std::string& path, std::string& content, std::string& detail) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) {
    detail = SystemErrorText("CreateFile", path);
    return FileStatus::kOpenFailure;
  }
  content.clear();
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    content.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      detail = SystemErrorText("ReadFile", path);
      ::CloseHandle(file);
      return FileStatus::kReadError;
    }
    if (got == 0) break;
    content.append(chunk, got);
  }
  if (!::CloseHandle(file)) {
    detail = SystemErrorText("CloseHandle", path);
    return FileStatus::kCloseFailure;
  }
  return FileStatus::kOk;
}

FileStatus WriteWholeFile(const std::string& path, std::string_view content, std::string& detail) {
  HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    detail = SystemErrorText("CreateFile", path);
    return FileStatus::kOpenFailure;
  }
  while (!content.empty()) {
    DWORD piece = static_cast<DWORD>(std::min(content.size(), kFilePiece));
    DWORD written = 0;
    if (!::WriteFile(file, content.data(), piece, &written, nullptr)) {
      DWORD code = ::GetLastError();
      detail = SystemErrorText("WriteFile", path);
      ::CloseHandle(file);
      return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? FileStatus::kDiskFull
                                                                       : FileStatus::kWriteError;
    }
    if (written < piece) {
      // Fewer bytes than asked without an error: the volume is full.
      ::SetLastError(ERROR_DISK_FULL);
      detail = SystemErrorText("WriteFile", path);
      ::CloseHandle(file);
      return FileStatus::kDiskFull;
    }
    content.remove_prefix(written);
  }
  if (!::CloseHandle(file)) {
    detail = SystemErrorText("CloseHandle", path);
    return FileStatus::kCloseFailure;
  }
  return FileStatus::kOk;
}

bool DeleteFile(const std::string& path) {
  return ::DeleteFileW(Wide(path).c_str()) != 0;
}

}  // namespace vexor::platform
