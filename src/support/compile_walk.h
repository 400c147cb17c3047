#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/compile_command.h"
#include "support/host.h"

namespace vexor {

/// The host of a walk that launches nothing (--compdb): files, the environment and the clock
/// are `inner`'s, but nothing is written, deleted or dated, a change of directory moves only the
/// walk's own directory, and every command launched or started succeeds at once, without
/// output; one that compiles a source file is recorded with the directory it would run in.
class CompileWalkHost final : public Host {
 public:
  /// A compile met, and the directory it would run in.
  struct Entry {
    std::string directory;
    CompileCommand compile;
  };
  /// Walks from `inner`'s current directory; a command line is `shellPrefix`, a blank and the
  /// command's own text.
  CompileWalkHost(Host& inner, std::string_view shellPrefix);

  /// The compiles met, in launch order.
  const std::vector<Entry>& Entries() const { return entries_; }

  std::optional<std::uint64_t> FileTime(const std::string& path) override {
    return inner_.FileTime(path);
  }
  std::string FileTimeText(std::uint64_t time) override { return inner_.FileTimeText(time); }
  std::string ReadFile(const std::string& path) override { return inner_.ReadFile(path); }
  std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t bound) override {
    return inner_.ReadRegularFile(path, bound);
  }
  void ReadFileInPieces(const std::string& path,
                        const std::function<void(std::string_view)>& piece) override {
    inner_.ReadFileInPieces(path, piece);
  }
  bool IsMarkedOld(std::uint64_t time) override { return inner_.IsMarkedOld(time); }
  bool WindowsNames() override { return inner_.WindowsNames(); }
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  std::string AbsolutePath(const std::string& name) override { return inner_.AbsolutePath(name); }
  std::size_t MaxRunningProcesses() override { return inner_.MaxRunningProcesses(); }
  std::size_t LogicalProcessors() override { return inner_.LogicalProcessors(); }
  std::size_t ProcessorBound() override { return inner_.ProcessorBound(); }
  std::string_view Interruption() override { return inner_.Interruption(); }
  std::string_view DefaultInterpreter() override { return inner_.DefaultInterpreter(); }
  std::string_view InterpreterSwitch() override { return inner_.InterpreterSwitch(); }
  bool CdTakesDriveSwitch() override { return inner_.CdTakesDriveSwitch(); }
  std::optional<std::string> EnvironmentText(const char* name) override {
    return inner_.EnvironmentText(name);
  }
  std::string_view LineEnd() override { return inner_.LineEnd(); }
  std::uint64_t ClockMilliseconds() override { return inner_.ClockMilliseconds(); }

 private:
  void DoWriteFile(const std::string&, std::string_view) override {}
  bool DoDeleteFile(const std::string&) override { return true; }
  bool DoAppendRecord(const std::string&, std::string_view, std::string&) override { return true; }
  /// The log stays as it is: as if another held its lock.
  bool DoRewriteUnlessBusy(const std::string&,
                           const std::function<std::optional<std::string>()>&) override {
    return false;
  }
  bool DoMarkFileOld(const std::string&) override { return false; }
  /// Moves the walk's directory, as the change would move vexor's; it always succeeds.
  bool DoChangeDirectory(const std::string& path, std::string& detail) override;
  std::uint32_t DoLaunchProcess(const std::string& commandLine) override;
  std::uint64_t DoStartProcess(const std::string& commandLine) override;
  std::optional<EndedProcess> DoWaitForProcess(bool block) override;
  /// Records `commandLine` when its command compiles one source file.
  void Record(std::string_view commandLine);

  Host& inner_;
  std::string prefix_;
  std::string directory_;
  std::vector<Entry> entries_;
  std::deque<std::uint64_t> started_;  ///< started and not yet waited for
  std::uint64_t lastId_ = 0;
};

}  // namespace vexor
