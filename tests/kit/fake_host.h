#pragma once

// In-memory files and a scripted process launcher for in-process tests.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/host.h"

namespace kit {

class FakeHost final : public vexor::Host {
 public:
  struct Entry {
    std::string content;
    std::uint64_t time = 0;
  };

  /// Adds or replaces a file, stamped with the next tick of the clock.
  void Put(const std::string& path, std::string content) {
    files[Resolve(path)] = {std::move(content), ++clock};
  }
  /// Adds a file with an explicit time.
  void PutAt(const std::string& path, std::string content, std::uint64_t time) {
    files[Resolve(path)] = {std::move(content), time};
  }

  /// The file's time, nullopt when it is not there; counted in fileTimeCalls.
  std::optional<std::uint64_t> FileTime(const std::string& path) override;
  /// "tick N": the fake clock has no calendar.
  std::string FileTimeText(std::uint64_t time) override { return "tick " + std::to_string(time); }
  /// The file's content; the fatal "File open failure" when it is not there.
  std::string ReadFile(const std::string& path) override;
  /// The file's content; nullopt when it is one of specialFiles or holds more than `bound`
  /// bytes; the fatal "File open failure" when it is not there.
  std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t bound) override;
  /// The file's content in pieces of kPiece bytes, so that readers meet pieces that end
  /// anywhere in a line.
  void ReadFileInPieces(const std::string& path,
                        const std::function<void(std::string_view)>& piece) override;
  static constexpr std::size_t kPiece = 5;
  /// A command started and not yet waited for; 1 for the first started, then 2, 3, ...
  using ProcessHandle = std::uint64_t;
  /// Which command a wait saw end, its exit code and its outputs.
  using Ended = vexor::EndedProcess;
  /// Waits for any running command: the one that ends first (started at the clock's time then,
  /// plus its duration) ends, the earlier started on a tie; the clock moves to its end and
  /// onEnd runs with its command line. With no command running, the test fails fatally.
  vexor::EndedProcess WaitForAnyProcess();
  /// `unusableJobserver`.
  std::string OfferJobs(std::size_t /*limit*/) override { return unusableJobserver; }
  /// `maxRunning`.
  std::size_t MaxRunningProcesses() override { return maxRunning; }
  /// A command line longer than `commandLimit` bytes passes the one limit of the fake system.
  std::optional<vexor::platform::CommandLength> CommandLineTooLong(
      const std::string& commandLine) override {
    if (commandLimit == 0 || commandLine.size() <= commandLimit) return std::nullopt;
    return vexor::platform::CommandLength{"the command line", commandLine.size(),
                                          "a fake command line", commandLimit, "bytes"};
  }
  /// `processors`.
  std::size_t LogicalProcessors() override { return processors; }
  /// `processorBound`.
  std::size_t ProcessorBound() override { return processorBound; }
  /// False: the fake's names are POSIX names.
  bool WindowsNames() override { return false; }
  std::string CurrentDirectory() override { return cwd; }
  std::string AbsolutePath(const std::string& name) override { return Resolve(name); }
  /// Empty until the launch numbered `interruptAtLaunch` (1 for the first) has run.
  std::string_view Interruption() override { return interruption; }
  /// From `environment`.
  std::optional<std::string> EnvironmentText(const char* name) override;
  /// `milliseconds`.
  std::uint64_t ClockMilliseconds() override { return milliseconds; }
  /// `cdTakesDriveSwitch`.
  bool CdTakesDriveSwitch() override { return cdTakesDriveSwitch; }
  /// `defaultInterpreter`.
  std::string_view DefaultInterpreter() override { return defaultInterpreter; }
  /// "/c", as the fixtures' command lines are written.
  std::string_view InterpreterSwitch() override { return "/c"; }
  /// `lineEnd`.
  std::string_view LineEnd() override { return lineEnd; }

  /// The time MarkFileOld gives: older than any tick Put hands out.
  static constexpr std::uint64_t kOldTime = 0;
  bool IsMarkedOld(std::uint64_t time) override { return time == kOldTime; }

  /// `name` against the current directory ("/" separated; absolute names unchanged).
  std::string Resolve(const std::string& name) const;

  std::map<std::string, Entry> files;          ///< by absolute path
  std::set<std::string> directories{"/work"};  ///< absolute paths
  std::set<std::string> specialFiles;          ///< files that are no regular files (absolute)
  std::string cwd = "/work";
  std::uint64_t clock = 0;               ///< the file-time tick: Put stamps the next one
  std::vector<std::string> launched;     ///< command lines in start order
  std::vector<std::string> launchedIn;   ///< the current directory at each start, in start order
  std::vector<std::string> deleted;      ///< absolute paths in DeleteFile order
  std::deque<std::uint32_t> exitCodes;   ///< given in start order
  std::deque<std::uint64_t> durations;   ///< milliseconds each command runs, in start order
  std::deque<std::string> outputs;       ///< what each writes to standard output, in start order
  std::deque<std::string> errorOutputs;  ///< what each writes to standard error, in start order
  std::size_t maxRunning = 1024;         ///< what MaxRunningProcesses answers
  std::size_t commandLimit = 0;          ///< the longest command line taken (0: any)
  std::string unusableJobserver;         ///< what OfferJobs answers (empty: none named, or usable)
  std::size_t processors = 4;            ///< what LogicalProcessors answers
  std::size_t processorBound = 0;        ///< what ProcessorBound answers (0: none known)
  std::function<void(const std::string&)> onEnd;   ///< what a command does to the files
  std::map<std::string, std::string> environment;  ///< the environment variables set
  std::uint64_t milliseconds = 0;      ///< ClockMilliseconds; a wait moves it to a command's end
  bool cdTakesDriveSwitch = false;     ///< the command interpreter's cd takes /d
  std::string defaultInterpreter;      ///< for an unset or empty COMSPEC
  std::string lineEnd = "\r\n";        ///< of vexor's own text
  unsigned fileTimeCalls = 0;          ///< FileTime calls so far
  bool lockBusy = false;               ///< RewriteUnlessBusy finds the lock held
  unsigned rewrites = 0;               ///< files RewriteUnlessBusy replaced
  bool failWrites = false;             ///< WriteFile fails as on a full disk
  std::size_t interruptAtLaunch = 0;   ///< 0: never interrupted
  std::string interruptBy = "SIGINT";  ///< the interruption that launch notes
  std::string interruption;            ///< the interruption noted so far

 private:
  // The operations that may change files, each counted by the host's FileChanges().
  /// Puts the file; with failWrites set, the fatal "Disk full error" and no file changes, as a
  /// real write fails.
  void DoWriteFile(const std::string& path, std::string_view content) override;
  /// Records the path asked for and deletes the file; false when there is none.
  bool DoDeleteFile(const std::string& path) override {
    deleted.push_back(Resolve(path));
    return files.erase(deleted.back()) != 0;
  }
  /// Starts a command: records the command line in `launched` and the directory in
  /// `launchedIn`, gives it the next scripted exit
  /// code (0 when none is left), the next scripted duration (1 ms when none is left) and the
  /// next scripted outputs, and notes the interruption when it is launch number
  /// interruptAtLaunch.
  ProcessHandle DoStartProcess(const std::string& commandLine) override;
  /// WaitForAnyProcess when `block`; otherwise only a command whose end the clock has reached
  /// ends (a duration of 0 ends at once). nullopt when none runs or none has ended.
  std::optional<vexor::EndedProcess> DoWaitForProcess(bool block) override;
  /// StartProcess, then waits until that command has ended; meant for when no other runs.
  std::uint32_t DoLaunchProcess(const std::string& commandLine) override;
  /// Enters a directory of `directories`; false for any other, said as "no directory PATH".
  bool DoChangeDirectory(const std::string& path, std::string& detail) override;
  /// Appends to the file's content (a new file when missing), stamped with the next tick, a
  /// last line without its LF ended with CR LF first; with failWrites set, false and nothing
  /// changes.
  bool DoAppendRecord(const std::string& path, std::string_view record,
                      std::string& detail) override;
  /// Applies `rewrite` unless lockBusy is set; counted in rewrites.
  bool DoRewriteUnlessBusy(const std::string& path,
                           const std::function<std::optional<std::string>()>& rewrite) override;
  /// Sets the file's time to kOldTime; false for a directory or a missing file.
  bool DoMarkFileOld(const std::string& path) override;

  struct Running {
    vexor::EndedProcess ended;
    std::string commandLine;
    std::uint64_t endsAt;
  };
  /// Ends the running command `it`.
  vexor::EndedProcess End(std::vector<Running>::iterator it);
  std::vector<Running> running_;  ///< in start order
};

}  // namespace kit
