#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vexor {

/// What the end of a command that a dependency line guards needs to know: the output as the
/// line names it, as a full path and as its OutputKey (for the waits and the command log), the
/// output's last-write time before the command started (nullopt: it was missing), and for the
/// command log the command line as it runs and the full path of the line's depfile (empty:
/// none).
struct GuardedCommand {
  std::string name;
  std::string path;
  std::string key;
  std::optional<std::uint64_t> timeBefore;
  std::string command;
  std::string depfile;
};

/// A launched command, as its end needs it: one of a parallel block from its start until a wait
/// hands it over, or one waited for at once.
struct RunningCommand {
  std::uint64_t id = 0;         ///< as the host's start gave it; 0 for a command waited for
  std::string processLine;      ///< the whole process command line, as "Process Error :" names it
  std::string echo;             ///< the -v echo, written just before the command's output; or empty
  GuardedCommand guarded = {};  ///< what its dependency line guards; name empty when none
  std::string description = {};  ///< what the status line names it by; empty when none is shown
  std::uint32_t scriptLine = 0;  ///< the 1-based line it was written on, for the run's timeline
  std::uint64_t startedAt = 0;   ///< the host's ClockMilliseconds just before it started
};

/// A command of a parallel block read while every slot was busy, waiting for one.
struct QueuedCommand {
  RunningCommand command;                 ///< its id 0 until it starts
  std::optional<std::uint64_t> duration;  ///< how long its last run took, as logged; or unknown
};

/// The commands of parallel blocks now running, those queued for a free slot, and the bounds of
/// the blocks.
class RunningCommands {
 public:
  /// Remembers a started command.
  void Add(RunningCommand command);
  /// Takes the command `id` out; nullopt when it is not here.
  std::optional<RunningCommand> Take(std::uint64_t id);
  /// The running command started last; null when none runs.
  const RunningCommand* Latest() const { return commands_.empty() ? nullptr : &commands_.back(); }
  /// True when a running or queued command guards the file whose OutputKey is `key`.
  bool Produces(std::string_view key) const;
  /// False when no running or queued command guards a file whose OutputKey ends in the part
  /// `last` (as LastPart gives it, not empty); letters compared as OutputKey folds them.
  bool MayProduce(std::string_view last, bool windowsNames) const;
  std::size_t size() const { return commands_.size(); }

  /// Keeps `command` until a slot frees. The caller keeps the queue within kMaxQueued.
  void Queue(QueuedCommand command);
  /// Takes out the queued command to start next: the one with the longest logged duration, one
  /// without a duration before any with one, the one queued first among equals; nullopt when
  /// none waits.
  std::optional<RunningCommand> TakeNextQueued();
  /// Forgets every queued command: they are never started.
  void DropQueued();
  std::size_t queued() const { return queue_.size(); }
  /// True when no command runs and none is queued.
  bool idle() const { return commands_.empty() && queue_.empty(); }
  /// The most commands the queue keeps: a block reads this far ahead of its slots, far enough for
  /// every compile of a large project, with a bounded memory.
  static constexpr std::size_t kMaxQueued = 4096;
  /// True when a command line now starts in a parallel block instead of being waited for: a
  /// block is open and the job limit is above 1.
  bool InBlock() const { return OpenBlocks > 0 && JobLimit > 1; }
  bool empty() const { return commands_.empty(); }

  /// How many commands a block runs at once; 1 runs them as if there were no block.
  /// kProcessorsUnread: one per processor, counted when the first block opens.
  std::size_t JobLimit = 1;
  static constexpr std::size_t kProcessorsUnread = static_cast<std::size_t>(-1);
  /// Parallel blocks now open, counting one inside another.
  std::uint32_t OpenBlocks = 0;
  /// Of those, the ones the body now running opened.
  std::uint32_t BodyBlocks = 0;
  /// Where each open block's parallel directive stands in the script, the innermost last.
  std::vector<std::uint32_t> BlockOpenings;

 private:
  std::vector<RunningCommand> commands_;
  /// By rank, highest first (see TakeNextQueued); equal ranks in the order the block read them.
  std::multimap<std::uint64_t, RunningCommand, std::greater<>> queue_;
  /// The OutputKeys the queued commands guard, and their last parts, for the waits' look-ups: a
  /// queue of thousands is asked about every word of every dependency line.
  std::unordered_multiset<std::string> queuedKeys_;
  std::unordered_multiset<std::string> queuedLastParts_;
};

/// The absolute path `path` as one spelling: "." and empty parts gone, ".." taking the part
/// before it away; with `windowsNames`, "\" separates too and letters are folded to lower case.
std::string OutputKey(std::string path, bool windowsNames);

/// The last part of the file name `name`, which every OutputKey of it ends in; empty when the
/// spelling may change it: an empty part, "." or "..", and with `windowsNames` a ":" or a
/// trailing "." or blank (which the system resolves or drops).
std::string_view LastPart(std::string_view name, bool windowsNames);

}  // namespace vexor
