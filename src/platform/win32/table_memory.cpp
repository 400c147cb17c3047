// Memory for large tables, on Windows.

#include <cstdlib>

#include "platform/platform.h"

namespace vexor::platform {

// Large pages need a privilege that ordinary accounts lack: the heap's pages serve.
void* AllocateTable(std::size_t bytes) {
  return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

void FreeTable(void* memory, std::size_t) {
  std::free(memory);
}

}  // namespace vexor::platform
