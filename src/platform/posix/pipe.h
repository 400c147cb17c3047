#pragma once

// Pipes for what a command writes and for the notes of a signal handler.

namespace vexor::platform {

/// Opens a pipe into `ends` (read end, write end), both close-on-exec; false, with errno set
/// and `ends` untouched, when it cannot.
bool OpenPipe(int (&ends)[2]);

}  // namespace vexor::platform
