/*
 * Carries out Host's operations on the real system by handing them to the platform layer and
 * fitting its answers to what Host promises. Output still held back is flushed before calls that
 * may block, so the user sees it before the wait. File statuses become exceptions through
 * FatalFile where a failure ends the run, and plain false or nullopt where the caller can go on.
 * The Do... operations are reached through Host's public calls, which count the change. Changing
 * directory, resolving names and writing files share the remembered current directory.
 */
#include "support/host.h"

#include <algorithm>
#include <thread>

#include "platform/platform.h"
#include "support/fatal.h"

namespace vexor {

namespace {

// Every case ends in a throw, so none falls into the next although no break stands between them.
[[noreturn]] void FatalFile(platform::FileStatus status, std::string detail) {
  switch (status) {
    case platform::FileStatus::kOpenFailure:
      Fatal("File open failure", std::move(detail));
    case platform::FileStatus::kReadError:
      Fatal("File read error", std::move(detail));
    case platform::FileStatus::kDiskFull:
      Fatal("Disk full error", std::move(detail));
    case platform::FileStatus::kCloseFailure:
      Fatal("File close failure", std::move(detail));
    case platform::FileStatus::kInterrupted:
      // Not a fault of the file: the run ends as any interrupted run does.
      throw Interrupted(std::string(platform::Interruption()));
    // Takes any status without a case of its own, so callers sort out kOk and kNotRegular first;
    // either would be reported here as a write error.
    default:
      Fatal("File write error", std::move(detail));
  }
}

}  // namespace

// The sink is borrowed, not owned, and must outlive this object; with null nothing is flushed.
SystemHost::SystemHost(OutputSink* output)
    : processes_(std::make_unique<platform::ProcessSet>()),
      output_(output),
      processNumber_(platform::ProcessNumber()),
      creationMask_(platform::CreationMask()) {}

// Defined here because the header only declares ProcessSet, and unique_ptr needs the complete type
// to delete it.
SystemHost::~SystemHost() = default;

std::optional<std::uint64_t> SystemHost::FileTime(const std::string& path) {
  return platform::FileTime(path);
}

std::string SystemHost::FileTimeText(std::uint64_t time) {
  return platform::FileTimeText(time);
}

std::string SystemHost::ReadFile(const std::string& path) {
  if (output_ != nullptr) output_->flush();
  std::string content, detail;
  auto status = platform::ReadWholeFile(path, content, detail);
  if (status != platform::FileStatus::kOk) FatalFile(status, detail);
  return content;
}

// Needs no flush, since this read never waits.
std::optional<std::string> SystemHost::ReadRegularFile(const std::string& path, std::size_t bound) {
  std::string content, detail;
  auto status = platform::ReadRegularFile(path, bound, content, detail);
  // Tested before the general failure check, so a file of the wrong kind or size is an answer and
  // not a fatal error.
  if (status == platform::FileStatus::kNotRegular) return std::nullopt;
  if (status != platform::FileStatus::kOk) FatalFile(status, detail);
  return content;
}

void SystemHost::DoWriteFile(const std::string& path, std::string_view content) {
  if (output_ != nullptr) output_->flush();
  std::string detail;
  // A path under the current directory, as AbsolutePath makes them, is reached from there.
  const std::string& here = currentDirectory_;
  // With here "/w/a" and path "/w/a/x.txt" this holds, and 5 is passed, the offset of "x.txt". The
  // test for '/' keeps out the sibling "/w/ab/x", and the size test a path with nothing after the
  // slash. While the directory is not known, 0 is passed.
  const bool under = !here.empty() && here != "/" && path.size() > here.size() + 1 &&
                     path[here.size()] == '/' && path.compare(0, here.size(), here) == 0;
  auto status = platform::WriteWholeFile(path, content, processNumber_, detail, creationMask_,
                                         under ? here.size() + 1 : 0);
  if (status != platform::FileStatus::kOk) FatalFile(status, detail);
}

bool SystemHost::DoDeleteFile(const std::string& path) {
  return platform::DeleteFile(path);
}

std::uint32_t SystemHost::DoLaunchProcess(const std::string& commandLine) {
  // The command may print to the same place, so what was printed earlier has to go out first to
  // keep the order.
  if (output_ != nullptr) output_->flush();
  return platform::LaunchProcess(commandLine);
}

std::optional<platform::CommandLength> SystemHost::CommandLineTooLong(
    const std::string& commandLine) {
  return platform::CommandLineTooLong(commandLine);
}

std::uint64_t SystemHost::DoStartProcess(const std::string& commandLine) {
  return processes_->Start(commandLine);
}

std::optional<EndedProcess> SystemHost::DoWaitForProcess(bool block) {
  // The commands of a block write into their pipes, not here: what vexor printed needs to be
  // out only before it waits.
  if (block && output_ != nullptr) output_->flushBeforeWait();
  return processes_->Wait(block);
}

std::string SystemHost::OfferJobs(std::size_t limit) {
  return processes_->OfferJobs(limit);
}

void SystemHost::EndJobs() {
  processes_->EndJobs();
}

std::size_t SystemHost::MaxRunningProcesses() {
  return platform::MaxRunningProcesses();
}

std::size_t SystemHost::LogicalProcessors() {
  // hardware_concurrency may return 0 when the count is unknown; that becomes 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t SystemHost::ProcessorBound() {
  return platform::ProcessorBound();
}

bool SystemHost::WindowsNames() {
  return platform::WindowsNames();
}

std::string SystemHost::CurrentDirectory() {
  std::string detail;
  std::optional<std::string> directory = platform::CurrentDirectory(detail);
  if (!directory) Fatal("File read error", detail);
  return *directory;
}

bool SystemHost::DoChangeDirectory(const std::string& path, std::string& detail) {
  // Cleared before the attempt, whether or not it succeeds, so no later name is resolved against a
  // directory that was left.
  currentDirectory_.clear();
  return platform::ChangeDirectory(path, detail);
}

std::string SystemHost::AbsolutePath(const std::string& name) {
  return platform::AbsolutePath(name, currentDirectory_);
}

std::string_view SystemHost::Interruption() {
  return platform::Interruption();
}

std::optional<std::string> SystemHost::EnvironmentText(const char* name) {
  std::string value;
  // The returned flag decides, not the text, so a variable reported as set with an empty value
  // stays distinct from an unset one.
  if (!platform::GetEnvironmentText(name, value)) return std::nullopt;
  return value;
}

std::uint64_t SystemHost::ClockMilliseconds() {
  return platform::ClockMilliseconds();
}

std::uint64_t SystemHost::ClockMicroseconds() {
  return platform::ClockMicroseconds();
}

bool SystemHost::CdTakesDriveSwitch() {
  return platform::CdTakesDriveSwitch();
}

bool SystemHost::DoAppendRecord(const std::string& path, std::string_view record,
                                std::string& detail) {
  // The shared lock may have to wait for a rewrite.
  if (output_ != nullptr) output_->flush();
  // Any status but kOk becomes false with its detail left to the caller; nothing is thrown for it
  // here, unlike in DoWriteFile.
  return platform::AppendRecord(path, record, detail) == platform::FileStatus::kOk;
}

bool SystemHost::DoRewriteUnlessBusy(const std::string& path,
                                     const std::function<std::optional<std::string>()>& rewrite) {
  // A rewrite that fails or finds the file busy leaves a log that is whole, only longer.
  std::string detail;
  // Busy, declined and failed all become false, and the detail is dropped.
  return platform::RewriteUnlessBusy(path, rewrite, detail) == platform::RewriteStatus::kRewritten;
}

void SystemHost::ReadFileInPieces(const std::string& path,
                                  const std::function<void(std::string_view)>& piece) {
  if (output_ != nullptr) output_->flush();
  std::string detail;
  // The status is looked at only after the call returns, so `piece` may already have received
  // content when a failure is raised.
  auto status = platform::ReadFileInPieces(path, piece, detail);
  if (status != platform::FileStatus::kOk) FatalFile(status, detail);
}

bool SystemHost::IsMarkedOld(std::uint64_t time) {
  return platform::IsMarkedOld(time);
}

bool SystemHost::DoMarkFileOld(const std::string& path) {
  return platform::MarkFileOld(path);
}

std::string_view SystemHost::DefaultInterpreter() {
  return platform::DefaultInterpreter();
}

std::string_view SystemHost::InterpreterSwitch() {
  return platform::InterpreterSwitch();
}

std::string_view SystemHost::LineEnd() {
  return platform::LineEnd();
}

}  // namespace vexor
