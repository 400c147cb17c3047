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
  CapturedText(const CapturedText&) = delete;
  CapturedText& operator=(const CapturedText&) = delete;

  /// Adds `size` bytes at `bytes`.
  void Append(const char* bytes, std::size_t size);
  /// Everything appended, in order; the text is empty afterwards.
  std::string Take();

 private:
  std::string memory_;
  std::FILE* spill_ = nullptr;
};

}  // namespace vexor::platform
