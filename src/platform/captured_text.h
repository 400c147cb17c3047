#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vexor::platform {

/// A temporary file for reading and writing in the system's temporary directory (POSIX:
/// TMPDIR, else /tmp; Windows: GetTempPath), deleted when closed, that no child inherits; null,
/// with the OS's words in `detail`, when none can be made. One per platform half.
std::FILE* OpenSpillFile(std::string& detail);

/// What a command wrote to one of its streams, in memory up to a bound and in a temporary file
/// (deleted when closed) past it. When that file cannot be made, written or read back, the rest
/// is dropped and Lost() says why: what TakePiece gives is then a beginning of the output, and
/// memory never holds much more than the bound.
class CapturedText {
 public:
  CapturedText() = default;
  /// Spills into `spill`, which it owns, instead of a temporary file of its own.
  explicit CapturedText(std::FILE* spill);
  ~CapturedText();
  CapturedText(CapturedText&& other) noexcept;
  CapturedText& operator=(CapturedText&& other) noexcept;

  /// Adds `size` bytes at `bytes`; none may be added once a piece was taken.
  void Append(const char* bytes, std::size_t size);
  /// The next piece of what was appended, in order, at most the memory bound long: all of it
  /// when it stayed in memory. Empty once everything was taken.
  std::string TakePiece();
  /// Empty while nothing was lost; otherwise the OS's words for the temporary file's failure.
  const std::string& Lost() const { return lost_; }

 private:
  std::string memory_;
  std::FILE* spill_ = nullptr;
  std::uint64_t spilled_ = 0;  // bytes in the spill file not yet taken
  bool taking_ = false;        // the spill file is read from its start, not appended to
  std::string lost_;
};

}  // namespace vexor::platform
