/*
 * Plays a host in memory: files, directories, environment, clock and processes are plain members
 * that a test fills and inspects. File calls look up `files` by resolved path. Starting a process
 * draws its exit code, output and duration from scripted queues and puts it in running_ with the
 * time it is due to end; a wait picks the earliest due and sets `milliseconds` to that time, so
 * nothing really sleeps.
 */
#include "kit/fake_host.h"

#include "support/fatal.h"

namespace kit {

std::optional<std::uint64_t> FakeHost::FileTime(const std::string& path) {
  ++fileTimeCalls;
  auto it = files.find(Resolve(path));
  if (it == files.end()) return std::nullopt;
  return it->second.time;
}

std::string FakeHost::ReadFile(const std::string& path) {
  auto it = files.find(Resolve(path));
  // Fatal must not return, as the next line dereferences `it`.
  if (it == files.end()) vexor::Fatal("File open failure", path);
  return it->second.content;
}

std::optional<std::string> FakeHost::ReadRegularFile(const std::string& path, std::size_t bound) {
  // Read first, so a missing file is fatal; nullopt is kept for a special file or one longer than
  // `bound`. Exactly `bound` bytes still pass.
  std::string content = ReadFile(path);
  if (specialFiles.contains(Resolve(path)) || content.size() > bound) return std::nullopt;
  return content;
}

void FakeHost::DoWriteFile(const std::string& path, std::string_view content) {
  if (failWrites) vexor::Fatal("Disk full error", path);
  Put(path, std::string(content));
}

bool FakeHost::DoAppendRecord(const std::string& path, std::string_view record,
                              std::string& detail) {
  if (failWrites) {
    detail = "append(" + path + "): disk full";
    return false;
  }
  auto it = files.find(Resolve(path));
  // A missing file counts as empty and is created by Put.
  std::string content = it == files.end() ? std::string() : it->second.content;
  // As the real append does: a last line cut short is ended with CR LF first.
  if (!content.empty() && content.back() != '\n') content += "\r\n";
  Put(path, content + std::string(record));
  return true;
}

bool FakeHost::DoRewriteUnlessBusy(const std::string& path,
                                   const std::function<std::optional<std::string>()>& rewrite) {
  auto it = files.find(Resolve(path));
  // Checked before `rewrite` is called, so a busy or missing file never runs the callback.
  if (lockBusy || it == files.end()) return false;
  std::optional<std::string> text = rewrite();
  if (!text) return false;
  Put(path, std::move(*text));
  ++rewrites;
  return true;
}

void FakeHost::ReadFileInPieces(const std::string& path,
                                const std::function<void(std::string_view)>& piece) {
  const std::string content = ReadFile(path);
  // The last piece is cut to what is left; an empty file yields no piece at all.
  for (std::size_t at = 0; at < content.size(); at += kPiece)
    piece(std::string_view(content).substr(at, kPiece));
}

bool FakeHost::DoMarkFileOld(const std::string& path) {
  auto it = files.find(Resolve(path));
  if (it == files.end()) return false;
  it->second.time = kOldTime;
  return true;
}

namespace {

// Takes the front of `scripted`, or `otherwise` once it is used up: with exitCodes {3}, the first
// launch ends with 3 and later ones with 0.
template <typename T>
T Next(std::deque<T>& scripted, T otherwise) {
  if (scripted.empty()) return otherwise;
  T value = std::move(scripted.front());
  scripted.pop_front();
  return value;
}

}  // namespace

FakeHost::ProcessHandle FakeHost::DoStartProcess(const std::string& commandLine) {
  launched.push_back(commandLine);
  launchedIn.push_back(cwd);
  // The count after the push, so handles start at 1 and follow launch order.
  const auto handle = static_cast<ProcessHandle>(launched.size());
  if (launched.size() == interruptAtLaunch) interruption = interruptBy;
  vexor::EndedProcess ended{handle, Next(exitCodes, 0u), {}, {}};
  const std::string out = Next(outputs, std::string());
  const std::string err = Next(errorOutputs, std::string());
  ended.out.Append(out.data(), out.size());
  ended.err.Append(err.data(), err.size());
  std::uint64_t endsAt = milliseconds + Next(durations, std::uint64_t{1});
  running_.push_back({std::move(ended), commandLine, endsAt});
  return handle;
}

// The entry is moved out before erase invalidates `it`, and onEnd runs last, when the clock
// already stands at the command's end.
vexor::EndedProcess FakeHost::End(std::vector<Running>::iterator it) {
  Running ended = std::move(*it);
  running_.erase(it);
  milliseconds = ended.endsAt;
  if (onEnd) onEnd(ended.commandLine);
  return std::move(ended.ended);
}

vexor::EndedProcess FakeHost::WaitForAnyProcess() {
  if (running_.empty()) vexor::Fatal("Fake host: a wait with no command running");
  auto first = running_.begin();
  for (auto it = running_.begin(); it != running_.end(); ++it) {
    // Strictly less, so of two due at the same time the one started first ends first.
    if (it->endsAt < first->endsAt) first = it;
  }
  return End(first);
}

std::optional<vexor::EndedProcess> FakeHost::DoWaitForProcess(bool block) {
  if (running_.empty()) return std::nullopt;
  if (block) return WaitForAnyProcess();
  auto first = running_.end();
  for (auto it = running_.begin(); it != running_.end(); ++it) {
    // Without blocking, a command qualifies only if it is due by now; the clock is not moved ahead
    // to reach one.
    if (it->endsAt <= milliseconds && (first == running_.end() || it->endsAt < first->endsAt))
      first = it;
  }
  if (first == running_.end()) return std::nullopt;
  return End(first);
}

std::uint32_t FakeHost::DoLaunchProcess(const std::string& commandLine) {
  const ProcessHandle handle = StartProcess(commandLine);
  // Commands started earlier may end first. With one due at 5 and this one at 8, the first wait
  // returns the other and the second returns this one.
  for (;;) {
    const vexor::EndedProcess ended = WaitForAnyProcess();
    if (ended.id == handle) return ended.exitCode;
  }
}

std::optional<std::string> FakeHost::EnvironmentText(const char* name) {
  auto it = environment.find(name);
  if (it == environment.end()) return std::nullopt;
  return it->second;
}

bool FakeHost::DoChangeDirectory(const std::string& path, std::string& detail) {
  std::string target = Resolve(path);
  // The resolved path must be in `directories`; on failure cwd stays as it was.
  if (directories.count(target) == 0) {
    detail = "no directory " + path;
    return false;
  }
  cwd = target;
  return true;
}

// With cwd "/w", "a.txt" becomes "/w/a.txt". Dots are not collapsed, so "../a.txt" is a key of its
// own.
std::string FakeHost::Resolve(const std::string& name) const {
  if (!name.empty() && name[0] == '/') return name;
  return cwd + "/" + name;
}

}  // namespace kit
