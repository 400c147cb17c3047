#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexor {

/// The format of the status line when VEXOR_STATUS does not give one.
inline constexpr std::string_view kDefaultStatusFormat = "[%f/%s] ";

/// Where a build stands, for the status line.
struct StatusCounts {
  std::uint32_t finished = 0;
  std::uint32_t started = 0;
  std::uint32_t running = 0;
  std::uint64_t elapsedMilliseconds = 0;
};

/// The status line: `format` with %f, %s, %r and %e (finished, started, running, elapsed
/// seconds with three decimals) and %% replaced, any other % kept as written, then
/// `description`; cut to `width` characters (UTF-8 sequences kept whole, a control character
/// shown as a blank), so that it never wraps.
std::string StatusText(std::string_view format, const StatusCounts& counts,
                       std::string_view description, std::size_t width);

}  // namespace vexor
