#pragma once

#include <string>
#include <string_view>

namespace vexor::platform {

/// The jobserver a MAKEFLAGS value names, as make writes it: "--jobserver-auth=fifo:PATH",
/// "--jobserver-auth=R,W" or "--jobserver-fds=R,W" (descriptors), or "--jobserver-auth=NAME"
/// (a semaphore's name, on Windows). The last such word counts; none gives kNone.
struct JobserverAuth {
  enum class Kind { kNone, kFifo, kDescriptors, kSemaphore };
  Kind kind = Kind::kNone;
  std::string name;  ///< the FIFO's path or the semaphore's name
  int read = -1;     ///< the descriptors, for kDescriptors
  int write = -1;
};

/// What `makeflags` says about a jobserver; words after a lone "--" (variable settings) are
/// not read, and a descriptor pair that is not two non-negative numbers names none.
JobserverAuth ParseJobserverAuth(std::string_view makeflags);

}  // namespace vexor::platform
