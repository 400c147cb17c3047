/*
 * Turns a file time into local date and time text, or into the raw count when Windows cannot
 * convert it.
 */
#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace vexor::platform {

std::string FileTimeText(std::uint64_t time) {
  // File times are FILETIME values: 100-nanosecond steps from 1601, in UTC.
  FILETIME utc{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  FILETIME local{};
  SYSTEMTIME parts{};
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &parts)) {
    return std::to_string(time) + " x 100 ns";
  }
  // SYSTEMTIME stops at milliseconds, so the seven decimals come from the raw count: a remainder
  // of 25 prints as .0000025.
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%07llu", parts.wYear,
                parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond,
                static_cast<unsigned long long>(time % 10000000));
  return text;
}

}  // namespace vexor::platform
