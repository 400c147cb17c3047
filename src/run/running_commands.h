#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
  std::uint64_t startedAt = 0;  ///< the host's ClockMilliseconds just before it started
};

/// The commands of parallel blocks now running, and the bounds of the blocks.
class RunningCommands {
 public:
  /// Remembers a started command.
  void Add(RunningCommand command);
  /// Takes the command `id` out; nullopt when it is not here.
  std::optional<RunningCommand> Take(std::uint64_t id);
  /// True when a running command guards the file whose OutputKey is `key`.
  bool Produces(std::string_view key) const;
  /// False when no running command guards a file whose OutputKey ends in the part `last` (as
  /// LastPart gives it, not empty); letters compared as OutputKey folds them.
  bool MayProduce(std::string_view last, bool windowsNames) const;
  std::size_t size() const { return commands_.size(); }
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

 private:
  std::vector<RunningCommand> commands_;
};

/// The absolute path `absolute` as one spelling: "." and empty parts gone, ".." taking the part
/// before it away; with `windowsNames`, "\" separates too and letters are folded to lower case.
std::string OutputKey(std::string_view absolute, bool windowsNames);

/// The last part of the file name `name`, which every OutputKey of it ends in; empty when the
/// spelling may change it: an empty part, "." or "..", and with `windowsNames` a ":" or a
/// trailing "." or blank (which the system resolves or drops).
std::string_view LastPart(std::string_view name, bool windowsNames);

}  // namespace vexor
