#pragma once

// The end of a child that has no process descriptor, seen by a poll: SIGCHLD writes a note to a
// pipe that the poll looks at.

namespace vexor::platform {

/// Makes every child's end from now on write a note to a pipe, and returns the pipe's read end
/// (non-blocking, close-on-exec) for a poll; -1 when the pipe cannot be made. Whenever it starts
/// noting (the first time, and after someone else set SIGCHLD's action), the pipe gets a note
/// at once, so that a child that ended before is looked for too.
int WatchChildEnds();

/// Empties the pipe of WatchChildEnds; true when it held a note: a child may have ended since
/// the last call.
bool TakeChildEnds();

}  // namespace vexor::platform
