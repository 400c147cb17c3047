#pragma once

#include <string>
#include <string_view>

namespace vexor::platform {

/// The jobserver a MAKEFLAGS value names, as make writes it: "--jobserver-auth=fifo:PATH",
/// "--jobserver-auth=R,W" or "--jobserver-fds=R,W" (descriptors), or "--jobserver-auth=NAME"
/// (a semaphore's name, on Windows). The last such word counts; none gives kNone, and one in
/// none of these forms kMalformed.
struct JobserverAuth {
  enum class Kind { kNone, kFifo, kDescriptors, kSemaphore, kMalformed };
  Kind kind = Kind::kNone;
  std::string name;  ///< the FIFO's path or the semaphore's name
  int read = -1;     ///< the descriptors, for kDescriptors
  int write = -1;
  std::string word;  ///< the whole word that named it, as written, for messages
};

/// What `makeflags` says about a jobserver; words after a lone "--" (variable settings) are
/// not read. "fifo:" without a path, a pair that is not two numbers, and an empty value are
/// kMalformed; a pair of negative numbers names none.
JobserverAuth ParseJobserverAuth(std::string_view makeflags);

}  // namespace vexor::platform
