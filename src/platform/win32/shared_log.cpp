// Records appended under a shared lock, rewrites under an exclusive one (LockFileEx), on
// Windows.
//
// The lock is held on a companion file, the log's name + ".lock", never on the log itself:
// a rename cannot replace a file that has an open handle, so a rewrite could not rename its
// new text over a log it holds locked.

#include <string>

#include "platform/platform.h"
#include "platform/win32/system_error.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// The companion lock file of the log at `path`, opened (and made when missing), locked shared
/// or, with `exclusive`, exclusively without waiting; INVALID_HANDLE_VALUE when that fails, the
/// last error telling why (ERROR_LOCK_VIOLATION: busy).
HANDLE TakeLock(const std::string& path, bool exclusive, std::string& detail) {
  const std::string name = path + ".lock";
  HANDLE lock = ::CreateFileW(FileName(name).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (lock == INVALID_HANDLE_VALUE) {
    detail = SystemErrorText("CreateFile", name);
    return lock;
  }
  OVERLAPPED where{};
  const DWORD flags = exclusive ? LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY : 0;
  if (!::LockFileEx(lock, flags, 0, 1, 0, &where)) {
    detail = SystemErrorText("LockFileEx", name);
    const DWORD code = ::GetLastError();
    ::CloseHandle(lock);
    ::SetLastError(code);
    return INVALID_HANDLE_VALUE;
  }
  return lock;
}

void ReleaseLock(HANDLE lock) {
  OVERLAPPED where{};
  ::UnlockFileEx(lock, 0, 1, 0, &where);
  ::CloseHandle(lock);
}

}  // namespace

FileStatus AppendRecord(const std::string& path, std::string_view record, std::string& detail) {
  HANDLE lock = TakeLock(path, false, detail);
  if (lock == INVALID_HANDLE_VALUE) return FileStatus::kOpenFailure;
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of the file.
  HANDLE file = ::CreateFileW(FileName(path).c_str(), FILE_APPEND_DATA | FILE_READ_DATA, kShareAll,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  FileStatus status = FileStatus::kOk;
  if (file == INVALID_HANDLE_VALUE) {
    detail = SystemErrorText("CreateFile", path);
    status = FileStatus::kOpenFailure;
  } else {
    // The file's last byte: anything but a LF ends a torn record.
    std::string lines;
    LARGE_INTEGER size{};
    char last = '\n';
    DWORD read = 0;
    OVERLAPPED at{};
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0) {
      at.Offset = static_cast<DWORD>(size.QuadPart - 1);
      at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
      if (::ReadFile(file, &last, 1, &read, &at) && read == 1 && last != '\n') {
        lines.assign("\r\n");
        lines += record;
        record = lines;
      }
    }
    DWORD written = 0;
    if (!::WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) ||
        written != record.size()) {
      const DWORD code = ::GetLastError();
      detail = SystemErrorText("WriteFile", path);
      status = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? FileStatus::kDiskFull
                                                                         : FileStatus::kWriteError;
    }
    if (!::CloseHandle(file) && status == FileStatus::kOk) {
      detail = SystemErrorText("CloseHandle", path);
      status = FileStatus::kCloseFailure;
    }
  }
  ReleaseLock(lock);
  return status;
}

RewriteStatus RewriteUnlessBusy(const std::string& path,
                                const std::function<std::optional<std::string>()>& rewrite,
                                std::string& detail) {
  if (::GetFileAttributesW(FileName(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
    detail = SystemErrorText("GetFileAttributes", path);
    return RewriteStatus::kFailed;
  }
  HANDLE lock = TakeLock(path, true, detail);
  if (lock == INVALID_HANDLE_VALUE) {
    return ::GetLastError() == ERROR_LOCK_VIOLATION ? RewriteStatus::kBusy : RewriteStatus::kFailed;
  }
  RewriteStatus status = RewriteStatus::kUnchanged;
  if (std::optional<std::string> text = rewrite()) {
    status = WriteWholeFile(path, *text, ProcessNumber(), detail) == FileStatus::kOk
                 ? RewriteStatus::kRewritten
                 : RewriteStatus::kFailed;
  }
  ReleaseLock(lock);
  return status;
}

FileStatus ReadFileInPieces(const std::string& path,
                            const std::function<void(std::string_view)>& piece,
                            std::string& detail) {
  HANDLE file = ::CreateFileW(FileName(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    detail = SystemErrorText("CreateFile", path);
    return FileStatus::kOpenFailure;
  }
  char buffer[65536];
  FileStatus status = FileStatus::kOk;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      detail = SystemErrorText("ReadFile", path);
      status = FileStatus::kReadError;
      break;
    }
    if (got == 0) break;
    piece(std::string_view(buffer, got));
  }
  ::CloseHandle(file);
  return status;
}

}  // namespace vexor::platform
