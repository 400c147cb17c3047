#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vexor::platform {

/// A temporary file for reading and writing, deleted when closed, that no child inherits;
/// null when none can be made. One per platform half.
std::FILE* OpenSpillFile();

/// What a command wrote to one of its streams, in memory up to a bound and in a temporary file
/// (deleted when closed) past it; without a temporary file everything stays in memory.
class CapturedText {
 public:
  CapturedText() = default;
  ~CapturedText();
  CapturedText(CapturedText&& other) noexcept;
  CapturedText& operator=(CapturedText&& other) noexcept;

  /// Adds `size` bytes at `bytes`; none may be added once a piece was taken.
  void Append(const char* bytes, std::size_t size);
  /// The next piece of what was appended, in order, at most the memory bound long: all of it
  /// when it stayed in memory. Empty once everything was taken.
  std::string TakePiece();

 private:
  std::string memory_;
  std::FILE* spill_ = nullptr;
  bool taking_ = false;  // the spill file is read from its start, not appended to
};

}  // namespace vexor::platform
