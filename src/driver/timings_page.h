#pragma once

// The run's timeline as one self-contained HTML page (--timings): the commands as bars on their
// slots over time, the slowest commands as a table, the wall time, the sum of the command times
// and the parallelism reached.

#include <string>

#include "run/timeline.h"

namespace vexor {

/// The page's data, TimelineJson, escaped for a <script> element: "<", ">" and "&" as \u003c,
/// \u003e and \u0026, so that no text of a command can close the element.
std::string ScriptSafeJson(const std::string& json);

/// The timeline as the page reads it: {"wall": µs, "commands": [{"start", "duration", "slot",
/// "name", "command", "line", "output", "exit"}...], "spans": [{"kind", "name", "start",
/// "duration"}...]}, bytes that are not UTF-8 as U+FFFD.
std::string TimelineJson(const Timeline& timeline);

/// The whole page: inline style and script, the data embedded, nothing fetched. Its script
/// draws one element of class "bar" per command, fills the table "slowest" with the 20 slowest
/// commands and the figures, then sets the element "status" to "done" (or to the error met).
std::string TimingsPageText(const Timeline& timeline);

}  // namespace vexor
