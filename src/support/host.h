#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command_length.h"
#include "platform/ended_process.h"
#include "support/output.h"

namespace vexor {

/// A command started by Host::StartProcess that has ended, as the platform hands it over.
using EndedProcess = platform::EndedProcess;

namespace platform {
class ProcessSet;
}

/// The files and processes a run touches, behind one narrow seam, in four groups: files (and
/// the current directory names resolve against), processes, environment, clock. SystemHost
/// forwards to the platform layer; tests and the fuzzer put an in-memory model in its place.
/// Every operation that may change a file or the current directory passes through one of the
/// public calls below that move FileChanges(), so a cache of file answers can see that it is
/// stale without its callers telling it; an implementation provides the Do... operations.
class Host {
 public:
  virtual ~Host() = default;

  /// How many operations that may have changed a file or the current directory have run:
  /// WriteFile, DeleteFile, AppendRecord, RewriteUnlessBusy, MarkFileOld, ChangeDirectory, a
  /// launch, a start, and a wait that saw a command end.
  std::uint64_t FileChanges() const { return fileChanges_; }

  // Files.

  /// The last-write time of `path`; nullopt when it is missing: it cannot be opened for
  /// reading, or it is a directory. A file whose time cannot be read has time 0.
  virtual std::optional<std::uint64_t> FileTime(const std::string& path) = 0;
  /// A time FileTime gave, as local date and time for people to read.
  virtual std::string FileTimeText(std::uint64_t time) = 0;
  /// True when FileTime finds the file.
  bool FileExists(const std::string& path) { return FileTime(path).has_value(); }
  /// The whole content of the file; "File open failure" / "File read error" are fatal.
  virtual std::string ReadFile(const std::string& path) = 0;
  /// ReadFile for a regular file of at most `bound` bytes, which never waits: the null device
  /// reads as empty; nullopt, nothing read, for anything else (a FIFO, a device, a larger file).
  virtual std::optional<std::string> ReadRegularFile(const std::string& path,
                                                     std::size_t bound) = 0;
  /// Hands the file's content to `piece` in pieces of a bounded size, in order; failures are
  /// fatal as for ReadFile.
  virtual void ReadFileInPieces(const std::string& path,
                                const std::function<void(std::string_view)>& piece) = 0;
  /// Creates or replaces the file with exactly `content`; failures are fatal, and leave a file
  /// that was there with its old content.
  void WriteFile(const std::string& path, std::string_view content) {
    ++fileChanges_;
    DoWriteFile(path, content);
  }
  /// Deletes the file; false when that fails.
  bool DeleteFile(const std::string& path) {
    ++fileChanges_;
    return DoDeleteFile(path);
  }
  /// Appends `record` to the file (created when missing) with one write, under the file's shared
  /// lock; false, with the OS's words in `detail`, when that fails.
  bool AppendRecord(const std::string& path, std::string_view record, std::string& detail) {
    ++fileChanges_;
    return DoAppendRecord(path, record, detail);
  }
  /// What `rewrite`, which reads the file itself, makes replaces the file, under the file's
  /// exclusive lock; false, and the file stays as it is, when another holds its lock, `rewrite`
  /// gives nullopt or the rewrite fails.
  bool RewriteUnlessBusy(const std::string& path,
                         const std::function<std::optional<std::string>()>& rewrite) {
    ++fileChanges_;
    return DoRewriteUnlessBusy(path, rewrite);
  }
  /// Sets the file's last-write time to a fixed time older than any real input; false when that
  /// fails, and for a directory, which is never touched.
  bool MarkFileOld(const std::string& path) {
    ++fileChanges_;
    return DoMarkFileOld(path);
  }
  /// True for a time FileTime gives a file MarkFileOld dated.
  virtual bool IsMarkedOld(std::uint64_t time) = 0;
  /// True where file names ignore letter case and "\" separates them as "/" does (Windows).
  virtual bool WindowsNames() = 0;
  /// The current directory; failing to read it is the fatal "File read error".
  virtual std::string CurrentDirectory() = 0;
  /// false when the directory cannot be entered, with the reason in `reason` when given.
  bool ChangeDirectory(const std::string& path, std::string* reason = nullptr) {
    ++fileChanges_;
    std::string detail;
    const bool entered = DoChangeDirectory(path, detail);
    if (!entered && reason != nullptr) *reason = std::move(detail);
    return entered;
  }
  /// `name` resolved against the current directory.
  virtual std::string AbsolutePath(const std::string& name) = 0;

  // Processes.

  /// Runs the command line, waits for it, returns its exit code.
  std::uint32_t LaunchProcess(const std::string& commandLine) {
    ++fileChanges_;
    return DoLaunchProcess(commandLine);
  }
  /// The system's limit of length the command line passes, checked before it is launched or
  /// started; nullopt when it passes none (the default).
  virtual std::optional<platform::CommandLength> CommandLineTooLong(
      const std::string& /*commandLine*/) {
    return std::nullopt;
  }
  /// Starts the command line without waiting for it, its standard input the null device and its
  /// output captured; returns its id. One that cannot start ends at once, with a non-zero code.
  std::uint64_t StartProcess(const std::string& commandLine) {
    ++fileChanges_;
    return DoStartProcess(commandLine);
  }
  /// The next started command to end, waiting for one when `block`; nullopt when none runs, or
  /// when none has ended yet and `block` is false.
  std::optional<EndedProcess> WaitForProcess(bool block) {
    std::optional<EndedProcess> ended = DoWaitForProcess(block);
    if (ended) ++fileChanges_;
    return ended;
  }
  /// Lets the commands StartProcess runs, and what they start, share one budget of `limit`
  /// jobs (a jobserver), unless the run is under one already. Returns empty, or why the
  /// jobserver the run was started under cannot be used (then the run should start one command
  /// at a time). Nothing by default.
  virtual std::string OfferJobs(std::size_t /*limit*/) { return {}; }
  /// The most commands StartProcess can have running at once.
  virtual std::size_t MaxRunningProcesses() = 0;
  /// How many commands the machine runs at once: its logical processors, at least 1.
  virtual std::size_t LogicalProcessors() = 0;
  /// At least LogicalProcessors, known without counting them; 0 when no bound is known (the
  /// default).
  virtual std::size_t ProcessorBound() { return 0; }
  /// The interruption of the run noted so far ("SIGINT", "Ctrl-C", ...); empty while none.
  virtual std::string_view Interruption() = 0;
  /// The command interpreter when COMSPEC is unset or empty; empty where there is none.
  virtual std::string_view DefaultInterpreter() = 0;
  /// The switch before the command text on the interpreter's command line: "-c" or "/c".
  virtual std::string_view InterpreterSwitch() = 0;
  /// True where the command interpreter's cd takes a "/d" switch before the directory (cmd.exe).
  virtual bool CdTakesDriveSwitch() = 0;

  // Environment.

  /// The value of the environment variable `name`; nullopt when it is not set.
  virtual std::optional<std::string> EnvironmentText(const char* name) = 0;
  /// The line end of the text vexor writes itself ("\n" or "\r\n").
  virtual std::string_view LineEnd() = 0;

  // Clock.

  /// Milliseconds from an arbitrary fixed point; only differences are meaningful.
  virtual std::uint64_t ClockMilliseconds() = 0;
  /// Microseconds from an arbitrary fixed point, for the run's timeline; by default
  /// ClockMilliseconds in microseconds.
  virtual std::uint64_t ClockMicroseconds() { return ClockMilliseconds() * 1000; }

 private:
  virtual void DoWriteFile(const std::string& path, std::string_view content) = 0;
  virtual bool DoDeleteFile(const std::string& path) = 0;
  virtual bool DoAppendRecord(const std::string& path, std::string_view record,
                              std::string& detail) = 0;
  virtual bool DoRewriteUnlessBusy(const std::string& path,
                                   const std::function<std::optional<std::string>()>& rewrite) = 0;
  virtual bool DoMarkFileOld(const std::string& path) = 0;
  /// false, with the reason in `detail`, when the directory cannot be entered.
  virtual bool DoChangeDirectory(const std::string& path, std::string& detail) = 0;
  virtual std::uint32_t DoLaunchProcess(const std::string& commandLine) = 0;
  virtual std::uint64_t DoStartProcess(const std::string& commandLine) = 0;
  virtual std::optional<EndedProcess> DoWaitForProcess(bool block) = 0;

  std::uint64_t fileChanges_ = 0;
};

/// The real files and processes.
class SystemHost final : public Host {
 public:
  /// `output`, when given, is flushed before every call that starts a command, waits, or may
  /// block (a file read or write can wait for the other end of a FIFO).
  explicit SystemHost(OutputSink* output = nullptr);
  ~SystemHost() override;
  /// Gives back the jobserver tokens held and removes the jobserver offered: at the run's end.
  void EndJobs();

  std::optional<std::uint64_t> FileTime(const std::string& path) override;
  std::string FileTimeText(std::uint64_t time) override;
  std::string ReadFile(const std::string& path) override;
  std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t bound) override;
  void ReadFileInPieces(const std::string& path,
                        const std::function<void(std::string_view)>& piece) override;
  bool IsMarkedOld(std::uint64_t time) override;
  bool WindowsNames() override;
  std::string CurrentDirectory() override;
  std::string AbsolutePath(const std::string& name) override;
  std::optional<platform::CommandLength> CommandLineTooLong(
      const std::string& commandLine) override;
  std::string OfferJobs(std::size_t limit) override;
  std::size_t MaxRunningProcesses() override;
  std::size_t LogicalProcessors() override;
  std::size_t ProcessorBound() override;
  std::string_view Interruption() override;
  std::string_view DefaultInterpreter() override;
  std::string_view InterpreterSwitch() override;
  bool CdTakesDriveSwitch() override;
  std::optional<std::string> EnvironmentText(const char* name) override;
  std::string_view LineEnd() override;
  std::uint64_t ClockMilliseconds() override;
  std::uint64_t ClockMicroseconds() override;

 private:
  void DoWriteFile(const std::string& path, std::string_view content) override;
  bool DoDeleteFile(const std::string& path) override;
  bool DoAppendRecord(const std::string& path, std::string_view record,
                      std::string& detail) override;
  bool DoRewriteUnlessBusy(const std::string& path,
                           const std::function<std::optional<std::string>()>& rewrite) override;
  bool DoMarkFileOld(const std::string& path) override;
  bool DoChangeDirectory(const std::string& path, std::string& detail) override;
  std::uint32_t DoLaunchProcess(const std::string& commandLine) override;
  std::uint64_t DoStartProcess(const std::string& commandLine) override;
  std::optional<EndedProcess> DoWaitForProcess(bool block) override;

  std::unique_ptr<platform::ProcessSet> processes_;
  OutputSink* output_;
  /// Read once: the name of every temporary holds it.
  std::uint32_t processNumber_;
  /// Read once: what a file written gets of the mode it is created with.
  std::uint32_t creationMask_;
  /// The current directory as last read or set; empty until then. Only ChangeDirectory moves
  /// it (a command's own cd changes the command's directory, not this process's).
  std::string currentDirectory_;
};

}  // namespace vexor
