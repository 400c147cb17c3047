#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/captured_text.h"
#include "support/output.h"

namespace vexor {

namespace platform {
class ProcessSet;
}

/// A command started by Host::StartProcess that has ended: the handle its start gave, its exit
/// code, and all it wrote to its standard output and to its standard error.
struct EndedProcess {
  std::uint64_t handle = 0;
  std::uint32_t exitCode = 0;
  platform::CapturedText out;
  platform::CapturedText err;
};

/// The files and processes a run touches, behind one narrow seam: SystemHost forwards to the
/// platform layer; tests and the fuzzer put an in-memory model in its place.
class Host {
 public:
  virtual ~Host() = default;
  /// The last-write time of `path`; nullopt when it is missing: it cannot be opened for
  /// reading, or it is a directory. A file whose time cannot be read has time 0.
  virtual std::optional<std::uint64_t> FileTime(const std::string& path) = 0;
  /// A time FileTime gave, as local date and time for people to read.
  virtual std::string FileTimeText(std::uint64_t time) = 0;
  /// True when FileTime finds the file.
  bool FileExists(const std::string& path) { return FileTime(path).has_value(); }
  /// The whole content of the file; "File open failure" / "File read error" are fatal.
  virtual std::string ReadFile(const std::string& path) = 0;
  /// Creates or replaces the file with exactly `content`; failures are fatal, and leave a file
  /// that was there with its old content.
  virtual void WriteFile(const std::string& path, std::string_view content) = 0;
  /// Deletes the file; false when that fails.
  virtual bool DeleteFile(const std::string& path) = 0;
  /// Runs the command line, waits for it, returns its exit code.
  virtual std::uint32_t LaunchProcess(const std::string& commandLine) = 0;
  /// Starts the command line without waiting for it, its standard input the null device and its
  /// output captured; returns its handle. One that cannot start ends at once, with a non-zero
  /// code.
  virtual std::uint64_t StartProcess(const std::string& commandLine) = 0;
  /// The next started command to end, waiting for one when `block`; nullopt when none runs, or
  /// when none has ended yet and `block` is false.
  virtual std::optional<EndedProcess> WaitForProcess(bool block) = 0;
  /// Lets the commands StartProcess runs, and what they start, share one budget of `limit`
  /// jobs (a jobserver), unless the run is under one already. Nothing by default.
  virtual void OfferJobs(std::size_t /*limit*/) {}
  /// The most commands StartProcess can have running at once.
  virtual std::size_t MaxRunningProcesses() = 0;
  /// How many commands the machine runs at once: its logical processors, at least 1.
  virtual std::size_t LogicalProcessors() = 0;
  /// At least LogicalProcessors, known without counting them; 0 when no bound is known (the
  /// default).
  virtual std::size_t ProcessorBound() { return 0; }
  /// True where file names ignore letter case and "\" separates them as "/" does (Windows).
  virtual bool WindowsNames() = 0;
  /// The current directory; failing to read it is the fatal "File read error".
  virtual std::string CurrentDirectory() = 0;
  /// false when the directory cannot be entered.
  virtual bool ChangeDirectory(const std::string& path) = 0;
  /// `name` resolved against the current directory.
  virtual std::string AbsolutePath(const std::string& name) = 0;
  /// The interruption of the run noted so far ("SIGINT", "Ctrl-C", ...); empty while none.
  virtual std::string_view Interruption() = 0;
  /// The value of the environment variable `name`; nullopt when it is not set.
  virtual std::optional<std::string> EnvironmentText(const char* name) = 0;
  /// Milliseconds from an arbitrary fixed point; only differences are meaningful.
  virtual std::uint64_t ClockMilliseconds() = 0;
  /// Microseconds from an arbitrary fixed point, for the run's timeline; by default
  /// ClockMilliseconds in microseconds.
  virtual std::uint64_t ClockMicroseconds() { return ClockMilliseconds() * 1000; }
  /// True where the command interpreter's cd takes a "/d" switch before the directory (cmd.exe).
  virtual bool CdTakesDriveSwitch() = 0;
  /// Appends `record` to the file (created when missing) with one write, under the file's shared
  /// lock; false, with the OS's words in `detail`, when that fails.
  virtual bool AppendRecord(const std::string& path, std::string_view record,
                            std::string& detail) = 0;
  /// What `rewrite` makes of the file's content replaces it, under the file's exclusive lock;
  /// false, and the file stays as it is, when another holds its lock, `rewrite` gives nullopt or
  /// the rewrite fails.
  virtual bool RewriteUnlessBusy(
      const std::string& path,
      const std::function<std::optional<std::string>(std::string_view)>& rewrite) = 0;
  /// Sets the file's last-write time to a fixed time older than any real input; false when that
  /// fails, and for a directory, which is never touched.
  virtual bool MarkFileOld(const std::string& path) = 0;
  /// The command interpreter when COMSPEC is unset or empty; empty where there is none.
  virtual std::string_view DefaultInterpreter() = 0;
  /// The line end of the text vexor writes itself ("\n" or "\r\n").
  virtual std::string_view LineEnd() = 0;
};

/// The real files and processes.
class SystemHost final : public Host {
 public:
  /// `output`, when given, is flushed before every call that starts a command, waits, or may
  /// block (a file read or write can wait for the other end of a FIFO).
  explicit SystemHost(OutputSink* output = nullptr);
  ~SystemHost() override;
  std::optional<std::uint64_t> FileTime(const std::string& path) override;
  std::string FileTimeText(std::uint64_t time) override;
  std::string ReadFile(const std::string& path) override;
  void WriteFile(const std::string& path, std::string_view content) override;
  bool DeleteFile(const std::string& path) override;
  std::uint32_t LaunchProcess(const std::string& commandLine) override;
  std::uint64_t StartProcess(const std::string& commandLine) override;
  std::optional<EndedProcess> WaitForProcess(bool block) override;
  void OfferJobs(std::size_t limit) override;
  std::size_t MaxRunningProcesses() override;
  std::size_t LogicalProcessors() override;
  std::size_t ProcessorBound() override;
  /// Gives back the jobserver tokens held and removes the jobserver offered: at the run's end.
  void EndJobs();
  bool WindowsNames() override;
  std::string CurrentDirectory() override;
  bool ChangeDirectory(const std::string& path) override;
  std::string AbsolutePath(const std::string& name) override;
  std::string_view Interruption() override;
  std::optional<std::string> EnvironmentText(const char* name) override;
  std::uint64_t ClockMilliseconds() override;
  std::uint64_t ClockMicroseconds() override;
  bool CdTakesDriveSwitch() override;
  bool AppendRecord(const std::string& path, std::string_view record, std::string& detail) override;
  bool RewriteUnlessBusy(
      const std::string& path,
      const std::function<std::optional<std::string>(std::string_view)>& rewrite) override;
  bool MarkFileOld(const std::string& path) override;
  std::string_view DefaultInterpreter() override;
  std::string_view LineEnd() override;

 private:
  std::unique_ptr<platform::ProcessSet> processes_;
  OutputSink* output_;
  /// Read once: the name of every temporary holds it.
  std::uint32_t processNumber_;
  /// The current directory as last read or set; empty until then. Only ChangeDirectory moves
  /// it (a command's own cd changes the command's directory, not this process's).
  std::string currentDirectory_;
};

}  // namespace vexor
