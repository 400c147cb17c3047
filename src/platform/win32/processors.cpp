// What bounds the number of processors, on Windows.

#include "platform/platform.h"

namespace vexor::platform {

std::size_t ProcessorBound() {
  // Counting the processors costs no file read here, so no bound is needed before it.
  return 0;
}

}  // namespace vexor::platform
