/*
 * Turns a file time into local date and time text with nine decimals, or a plain nanosecond count
 * when localtime_r fails.
 */
#include <time.h>

#include <cstdio>

#include "platform/platform.h"

namespace vexor::platform {

std::string FileTimeText(std::uint64_t time) {
  // File times are signed nanoseconds from 1970 moved up by 2^63 (see FileTime).
  auto nanoseconds = static_cast<std::int64_t>(time - (std::uint64_t{1} << 63));
  std::int64_t seconds = nanoseconds / 1000000000;
  std::int64_t fraction = nanoseconds % 1000000000;
  // Division truncates toward zero, so a time before 1970 borrows a second: -1 ns splits into 0
  // and -1, then becomes second -1 plus 999999999 ns.
  if (fraction < 0) {
    fraction += 1000000000;
    --seconds;
  }
  time_t clock = static_cast<time_t>(seconds);
  struct tm local {};
  if (::localtime_r(&clock, &local) == nullptr) return std::to_string(nanoseconds) + " ns";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09lld", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<long long>(fraction));
  return text;
}

}  // namespace vexor::platform
