#include "interpreter/dependency_check.h"

#include <optional>
#include <string_view>

#include "interpreter/target_interpreter.h"
#include "support/counted_string.h"
#include "support/fatal.h"

namespace vexor {

namespace {

constexpr std::size_t kFileNameCapacity = 256;

}  // namespace

bool CheckDependencies(Run& run, TextBuffer& ScriptText) {
  ScriptText.Advance(1);
  FetchCommandLine(run, ScriptText);
  if (run.RunOptions.ForceBuild) return true;

  TextBuffer& line = run.CommandText;
  line.MoveToStart();
  CountedString name(kFileNameCapacity);
  if (line.ReadWordInto(&name) == nullptr) {
    run.ReportScriptError("Comparing files must have a target\r\n");
    return false;
  }
  if (!FileExists(run, name.str())) return true;
  const std::uint64_t targetTime = FileTime(run, name.str());

  // Left to right; the first newer dependency decides, and nothing after it is looked at.
  while (line.ReadWordInto(&name) != nullptr) {
    if (!FileExists(run, name.str())) {
      std::string message = "Dependency file not found :";
      message += name.view();
      message += "\r\n";
      run.ReportScriptError(message);
      return false;
    }
    if (FileTime(run, name.str()) > targetTime) return true;
  }
  return false;
}

bool FileExists(Run& run, const std::string& path) {
  return run.FileTimes.FileTime(path).has_value();
}

std::uint64_t FileTime(Run& run, const std::string& path) {
  std::optional<std::uint64_t> time = run.FileTimes.FileTime(path);
  if (!time) Fatal("File open failure", path);
  return *time;
}

}  // namespace vexor
