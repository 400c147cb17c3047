#pragma once

// The run's timeline as a trace event file (--trace), as Perfetto, chrome://tracing and
// speedscope open it.

#include <string>

#include "run/timeline.h"

namespace vexor {

/// The process's id in the events, one run being one process.
inline constexpr int kTracePid = 1;
/// The thread of the spans; a command's thread is its slot, from 1.
inline constexpr int kSpanTid = 0;

/// A JSON object whose "traceEvents" hold one complete event ("ph": "X", "ts" and "dur" in
/// microseconds) per command, on the thread of its slot, named by CommandDescription and with
/// the command line, script line, output and exit code (null: still running at the end) as
/// "args"; one per span on thread kSpanTid; and the names of the process and its threads.
/// One event a line; bytes that are not UTF-8 are written as U+FFFD.
std::string TraceFileText(const Timeline& timeline);

}  // namespace vexor
