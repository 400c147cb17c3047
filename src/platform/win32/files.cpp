// Files and the current directory on Windows.

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/platform.h"
#include "platform/win32/system_error.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

namespace {

// ReadFile and WriteFile count in 32 bits; larger texts go in pieces.
constexpr std::size_t kFilePiece = std::size_t{1} << 30;

// Past MAX_PATH a path reaches the file system only in the \\?\ form; the margin leaves room
// for the suffix of the temporary written beside a file.
constexpr std::size_t kLongestPlainPath = MAX_PATH - 1 - 32;

/// Opens an existing file for reading, shared with everyone, so that a file another program
/// holds open still counts as there. A directory cannot be opened this way (CreateFile needs
/// backup semantics for one), so it counts as missing.
HANDLE OpenForReading(const std::string& path) {
  return ::CreateFileW(FileName(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

/// Writes all of `content` to `file`; kOk, or the failure with the system's words in `detail`.
FileStatus WriteAll(HANDLE file, std::string_view content, const std::string& path,
                    std::string& detail) {
  while (!content.empty()) {
    DWORD piece = static_cast<DWORD>(std::min(content.size(), kFilePiece));
    DWORD written = 0;
    if (!::WriteFile(file, content.data(), piece, &written, nullptr)) {
      DWORD code = ::GetLastError();
      detail = SystemErrorText("WriteFile", path);
      return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? FileStatus::kDiskFull
                                                                       : FileStatus::kWriteError;
    }
    if (written < piece) {
      // Fewer bytes than asked without an error: the volume is full.
      ::SetLastError(ERROR_DISK_FULL);
      detail = SystemErrorText("WriteFile", path);
      return FileStatus::kDiskFull;
    }
    content.remove_prefix(written);
  }
  return FileStatus::kOk;
}

/// Creates or truncates `path` and writes it in place (a device: there is no file to replace).
FileStatus WriteInPlace(const std::string& path, std::string_view content, std::string& detail) {
  HANDLE file = ::CreateFileW(FileName(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    detail = SystemErrorText("CreateFile", path);
    return FileStatus::kOpenFailure;
  }
  FileStatus status = WriteAll(file, content, path, detail);
  if (!::CloseHandle(file) && status == FileStatus::kOk) {
    detail = SystemErrorText("CloseHandle", path);
    return FileStatus::kCloseFailure;
  }
  return status;
}

/// Reads what `file` holds into `content` and closes it.
FileStatus ReadToEnd(HANDLE file, const std::string& path, std::string& content,
                     std::string& detail) {
  content.clear();
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    // A few bytes past the end, so that a text kept whole can take the string over as it stands.
    content.reserve(static_cast<std::size_t>(size.QuadPart) + 16);
  }
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      // A pipe whose writer has closed it has reached its end.
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;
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

/// True when `path` names the null device, which the system's full name of "nul" (any letter
/// case) says: "\\.\nul".
bool IsNullDevice(const std::string& path) {
  wchar_t full[16];
  const DWORD size = ::GetFullPathNameW(Wide(path).c_str(), 16, full, nullptr);
  return size > 0 && size < 16 && ::_wcsicmp(full, L"\\\\.\\nul") == 0;
}

/// True when `path` opens as something other than a disk file: a device such as nul or con.
bool IsDevice(const std::string& path) {
  HANDLE file = ::CreateFileW(FileName(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD type = ::GetFileType(file);
  ::CloseHandle(file);
  return type != FILE_TYPE_DISK && type != FILE_TYPE_UNKNOWN;
}

/// The time of something that opens but has no attributes: a device (nul, con). It is there, and
/// never newer than anything.
std::optional<std::uint64_t> DeviceTime(const std::string& path) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  ::CloseHandle(file);
  return 0;
}

}  // namespace

// Longer than the system takes whole, the name is made absolute and given the \\?\ prefix,
// which lifts the limit but also every rewriting of the name, so the name is made whole first.
std::wstring FileName(const std::string& path) {
  std::wstring wide = Wide(path);
  if (wide.size() <= kLongestPlainPath || wide.starts_with(L"\\\\?\\")) return wide;
  std::wstring full(::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
  DWORD size =
      ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (size == 0 || size >= full.size()) return wide;
  full.resize(size);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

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

bool ChangeDirectory(const std::string& path, std::string& detail) {
  if (::SetCurrentDirectoryW(Wide(path).c_str()) != 0) return true;
  detail = SystemErrorText("SetCurrentDirectory", path);
  return false;
}

// GetFullPathName works from the directory the process keeps in its own memory: no system
// call to save, and drive-relative names resolve as the system resolves them.
std::string AbsolutePath(const std::string& name, std::string& /*current*/) {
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

std::optional<std::uint64_t> FileTime(const std::string& path) {
  // One status call that opens nothing: a file another program holds open, with or without
  // sharing, is there.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(FileName(path).c_str(), GetFileExInfoStandard, &data)) {
    DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return DeviceTime(path);
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  const FILETIME& written = data.ftLastWriteTime;
  return (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
}

FileStatus ReadWholeFile(const std::string& path, std::string& content, std::string& detail) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) {
    detail = SystemErrorText("CreateFile", path);
    return FileStatus::kOpenFailure;
  }
  return ReadToEnd(file, path, content, detail);
}

FileStatus ReadRegularFile(const std::string& path, std::size_t bound, std::string& content,
                           std::string& detail) {
  // Opening waits for nothing here, a pipe's name included; reading a pipe or a console would.
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) {
    detail = SystemErrorText("CreateFile", path);
    return FileStatus::kOpenFailure;
  }
  const DWORD type = ::GetFileType(file);
  LARGE_INTEGER size{};
  if (type == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size) &&
      static_cast<std::uint64_t>(size.QuadPart) <= bound) {
    return ReadToEnd(file, path, content, detail);
  }
  ::CloseHandle(file);
  if (type != FILE_TYPE_CHAR || !IsNullDevice(path)) return FileStatus::kNotRegular;
  content.clear();
  return FileStatus::kOk;
}

std::uint32_t ProcessNumber() {
  return ::GetCurrentProcessId();
}

std::uint32_t CreationMask() {
  return 0;
}

FileStatus WriteWholeFile(const std::string& path, std::string_view content,
                          std::uint32_t processNumber, std::string& detail,
                          std::optional<std::uint32_t> /*creationMask*/, std::size_t /*here*/) {
  // A device has attributes too (nul reports an archive file), so it is asked first.
  if (IsDevice(path)) return WriteInPlace(path, content, detail);
  std::wstring target = FileName(path);
  DWORD attributes = ::GetFileAttributesW(target.c_str());
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    // What CreateFile would have refused: the rename alone could not tell a read-only file
    // from one that is merely in use.
    ::SetLastError(ERROR_ACCESS_DENIED);
    detail = SystemErrorText("CreateFile", path);
    return FileStatus::kOpenFailure;
  }
  // A hidden or system file keeps those attributes. Replacing it through CreateFile with
  // CREATE_ALWAYS and normal attributes is refused; a rename over it is not.
  DWORD kept = exists ? attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) : 0;

  // The temporary sits beside the target, so the rename stays on one volume.
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = target + L".~vx" + std::to_wstring(processNumber) + L"-" + std::to_wstring(attempt);
    file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && (::GetLastError() != ERROR_FILE_EXISTS || attempt == 100)) {
      detail = SystemErrorText("CreateFile", path);
      return FileStatus::kOpenFailure;
    }
  }
  FileStatus status = WriteAll(file, content, path, detail);
  if (!::CloseHandle(file) && status == FileStatus::kOk) {
    detail = SystemErrorText("CloseHandle", path);
    status = FileStatus::kCloseFailure;
  }
  if (status == FileStatus::kOk &&
      !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    detail = SystemErrorText("MoveFileEx", path);
    status = FileStatus::kWriteError;
  }
  if (status != FileStatus::kOk) ::DeleteFileW(temporary.c_str());
  return status;
}

bool DeleteFile(const std::string& path) {
  return ::DeleteFileW(FileName(path).c_str()) != 0;
}

}  // namespace vexor::platform
