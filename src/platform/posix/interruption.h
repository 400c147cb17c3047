#pragma once

// The run's interruptions, noted by this half of the platform layer beside the signals or
// console events that note the others.

namespace vexor::platform {

/// Notes standard output's reader gone as the run's interruption (unless one is noted already)
/// and tells the running commands to end; see OutputClosed.
void NoteClosedOutput();

}  // namespace vexor::platform
