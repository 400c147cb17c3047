#include "run/depfile_reading.h"

#include <utility>

namespace vexor {

namespace {

// A compiler writes a few KiB for a source, a few MiB for one that includes tens of thousands of
// headers by long paths; a file past this is no depfile, and reading it would only cost memory.
constexpr std::size_t kDepfileBound = std::size_t{64} << 20;

}  // namespace

DepfilePrerequisites ReadDepfileOf(Host& system, const std::string& path) {
  std::optional<std::string> text = system.ReadRegularFile(path, kDepfileBound);
  if (!text) return {{}, DepfileError{0, 0, "not a regular file of at most 64 MiB"}};
  return ReadDepfile(*text);
}

std::optional<DepfileRecord> RecordOfDepfile(Host& system, const std::string& path,
                                             const std::string& key) {
  const std::optional<std::uint64_t> time = system.FileTime(path);
  if (!time) return std::nullopt;
  DepfilePrerequisites read = ReadDepfileOf(system, path);
  if (read.error) return std::nullopt;
  return DepfileRecord{key, *time, JoinedPrerequisites(read.paths)};
}

}  // namespace vexor
