// Memory for large tables, on POSIX.

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"

namespace vexor::platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{1} << 21;

std::size_t WholeHugePages(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

// A table of some megabytes read at random places misses the address translation cache on
// nearly every read when it lies on 4 KB pages, and each miss is a walk through page tables
// (two levels of them in a virtual machine). On 2 MB pages the walks all but vanish, and the
// table is faulted in by a few hundred times fewer page faults. The kernel uses huge pages only
// for whole aligned ones, so the mapping is aligned to one: mapped a huge page longer, then
// trimmed at both ends.
void* AllocateTable(std::size_t bytes) {
  if (bytes < kHugePage) return std::calloc(bytes == 0 ? 1 : bytes, 1);
  const std::size_t size = WholeHugePages(bytes);
  void* mapped =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  if (aligned != start) munmap(mapped, aligned - start);
  if (const std::uintptr_t tail = start + kHugePage - aligned; tail != 0)
    munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef VEXOR_HAVE_MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void FreeTable(void* memory, std::size_t bytes) {
  if (bytes < kHugePage) {
    std::free(memory);
  } else if (memory != nullptr) {
    munmap(memory, WholeHugePages(bytes));
  }
}

}  // namespace vexor::platform
