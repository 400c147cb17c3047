#include "interpreter/depfiles.h"

#include <optional>

#include "interpreter/parallel_blocks.h"
#include "interpreter/script_lines.h"
#include "support/depfile.h"

namespace vexor {

namespace {

constexpr std::size_t kFileNameCapacity = 256;

}  // namespace

void DepfileDirective(Run& run) {
  CountedString name(kFileNameCapacity);
  if (!ReadDirectiveFileName(run, name, "Syntax: << depfile: file >>\r\n")) return;
  run.PendingDepfile = name.str();
  run.PendingDepfileDepth = run.CallDepth;
}

std::string TakeDepfile(Run& run) {
  if (run.PendingDepfile.empty() || run.PendingDepfileDepth != run.CallDepth) return {};
  return std::move(run.PendingDepfile);
}

void DropDepfile(Run& run, std::uint32_t depth) {
  if (run.PendingDepfileDepth >= depth) run.PendingDepfile.clear();
}

bool DepfileSaysBuild(Run& run, const std::string& depfile, std::string_view output,
                      std::uint64_t outputTime, std::string& reason) {
  // A depfile not made yet, or deleted, must not leave the output up to date without the
  // headers it names.
  AwaitFiles(run, {depfile});
  if (!run.FileTimes.FileTime(depfile)) {
    reason = "its depfile " + depfile + " is missing";
    return true;
  }
  const DepfilePrerequisites read = ReadDepfile(run.System.ReadFile(depfile));
  if (read.error) {
    run.Notice("vexor: depfile " + depfile + ", line " + std::to_string(read.error->line) +
               ", column " + std::to_string(read.error->column) + ": " + read.error->message +
               "; building " + std::string(output));
    reason = "its depfile " + depfile + " cannot be read";
    return true;
  }
  // A header that a running command of a parallel block makes is looked at once it is made.
  AwaitFiles(run, read.paths);
  for (const std::string& path : read.paths) {
    // A header deleted or renamed since the last build: the source must be compiled again,
    // which writes a new depfile.
    const std::optional<std::uint64_t> time = run.FileTimes.FileTime(path);
    if (!time) {
      reason = "its depfile's prerequisite " + path + " is missing";
      return true;
    }
    if (*time > outputTime) {
      reason = "its depfile's prerequisite " + path + " (" + run.System.FileTimeText(*time) +
               ") is newer than " + std::string(output) + " (" +
               run.System.FileTimeText(outputTime) + ")";
      return true;
    }
  }
  return false;
}

}  // namespace vexor
