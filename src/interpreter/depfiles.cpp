#include "interpreter/depfiles.h"

#include <optional>
#include <string>
#include <vector>

#include "interpreter/commands.h"
#include "interpreter/script_lines.h"
#include "run/depfile_reading.h"

namespace vexor {

void DepfileDirective(Run& run) {
  std::optional<std::string> name = ReadDirectiveFileName(run, "Syntax: << depfile: file >>\r\n");
  if (!name) return;
  run.Dependencies.GiveDepfile(std::move(*name), run.TargetDepth);
}

namespace {

/// True (build) when the depfile's prerequisite `path` is missing or newer than the output;
/// `reason` then says why.
bool PrerequisiteSaysBuild(Run& run, std::string_view path, std::string_view output,
                           std::uint64_t outputTime, std::string& reason) {
  // A header deleted or renamed since the last build: the source must be compiled again, which
  // writes a new depfile.
  const std::optional<std::uint64_t> time = run.Dependencies.FileTimes.FileTime(path);
  if (!time) {
    reason = "its depfile's prerequisite " + std::string(path) + " is missing";
    return true;
  }
  if (*time > outputTime) {
    reason = "its depfile's prerequisite " + std::string(path) + " (" +
             run.System.FileTimeText(*time) + ") is newer than " + std::string(output) + " (" +
             run.System.FileTimeText(outputTime) + ")";
    return true;
  }
  return false;
}

/// PrerequisiteSaysBuild for the prerequisites of the log's record, in order.
bool RecordSaysBuild(Run& run, const DepfileRecord& record, std::string_view output,
                     std::uint64_t outputTime, std::string& reason) {
  std::string_view rest = record.prerequisites, path;
  std::string storage;
  // A header that a running command of a parallel block makes is looked at once it is made.
  if (!run.Running.empty()) {
    std::vector<std::string> paths;
    while (NextPrerequisite(rest, storage, path))
      paths.emplace_back(path);
    AwaitFiles(run, paths);
    rest = record.prerequisites;
  }
  while (NextPrerequisite(rest, storage, path)) {
    if (PrerequisiteSaysBuild(run, path, output, outputTime, reason)) return true;
  }
  return false;
}

}  // namespace

bool DepfileSaysBuild(Run& run, const std::string& depfile, std::string_view output,
                      const CommandLog::Entry* logged, std::uint64_t outputTime,
                      std::string& reason) {
  const DepfileRecord* record = logged != nullptr && logged->depfile ? &*logged->depfile : nullptr;
  // The output as its recorded command left it: the depfile record written at that command's
  // end stands for the depfile, which is not looked at (a build tool's deps log does the same).
  if (record != nullptr && logged->command && logged->command->succeeded &&
      logged->command->outputTime == outputTime)
    return RecordSaysBuild(run, *record, output, outputTime, reason);
  // A depfile not made yet, or deleted, must not leave the output up to date without the
  // headers it names.
  AwaitFiles(run, {depfile});
  const std::optional<std::uint64_t> depfileTime = run.Dependencies.FileTimes.FileTime(depfile);
  if (!depfileTime) {
    reason = "its depfile " + depfile + " is missing";
    return true;
  }
  if (record != nullptr && record->depfileTime == *depfileTime)
    return RecordSaysBuild(run, *record, output, outputTime, reason);
  const DepfilePrerequisites read = ReadDepfileOf(run.System, depfile);
  if (read.error) {
    const DepfileError& error = *read.error;
    const std::string place = error.line == 0 ? ""
                                              : ", line " + std::to_string(error.line) +
                                                    ", column " + std::to_string(error.column);
    run.Notice("vexor: depfile " + depfile + place + ": " + error.message + "; building " +
               std::string(output));
    reason = "its depfile " + depfile + " cannot be read";
    return true;
  }
  AwaitFiles(run, read.paths);
  for (const std::string& path : read.paths) {
    if (PrerequisiteSaysBuild(run, path, output, outputTime, reason)) return true;
  }
  return false;
}

}  // namespace vexor
