#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/run.h"

namespace vexor {

/// The report of a body that ends with a parallel block open.
inline constexpr std::string_view kMissingEndParallel = "Missing '<<endparallel>>'\r\n";

/// True when a command line now starts in a parallel block instead of being waited for: a
/// block is open and the job limit is above 1.
bool InParallelBlock(Run& run);

/// "<< parallel >>", the cursor after the keyword: opens a block; one inside another adds
/// nothing. Cursor ends at the start of the next line.
void OpenParallelBlock(Run& run);

/// "<< endparallel >>", the cursor after the keyword: closes the block the body opened, and
/// waits for every running command when it was the outermost one.
void CloseParallelBlock(Run& run);

/// Starts `processLine` in the block, once fewer than the job limit run (waiting for one to end
/// otherwise) and no command has failed; counts it. `echo` is written just before its output.
void StartInBlock(Run& run, const std::string& processLine, std::string echo);

/// Hands over every command that has ended, without waiting: writes its output, counts a
/// failure.
void CollectEndedCommands(Run& run);

/// Waits until no running command guards any of `names`, each resolved against the current
/// directory as the outputs of running commands were when they started.
void AwaitFiles(Run& run, const std::vector<std::string>& names);

/// AwaitFiles for the words of `line`, read from its start with its delimiters.
void AwaitWordsOf(Run& run, TextBuffer& line);

/// Waits for every running command.
void AwaitAllCommands(Run& run);

/// The OutputKey of `name`, resolved against the current directory.
std::string OutputKeyOf(Run& run, const std::string& name);

/// Where a body begins: what the body it interrupts had open. Give it back to EndBody.
std::uint32_t BeginBody(Run& run);

/// Where a body ends: the blocks it left open are closed (their commands waited for when no
/// outer block stays open) and, unless an error ended the body, "Missing '<<endparallel>>'" is
/// reported. `outer` is what BeginBody gave.
void EndBody(Run& run, std::uint32_t outer);

}  // namespace vexor
