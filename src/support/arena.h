#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace vexor {

/// Memory handed out in pieces from blocks the arena allocates as it goes: many small pieces
/// cost no allocation and no heap header each. A piece is never freed alone; all of them go
/// together with `release` or the arena.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  /// `bytes` of uninitialised memory aligned to `alignment`, a power of two of at most
  /// alignof(std::max_align_t). Throws std::bad_alloc when the memory is not there.
  void* allocate(std::size_t bytes, std::size_t alignment);
  /// Frees every block: every piece handed out is then gone.
  void release();
  /// The bytes of the blocks allocated, used or not.
  std::size_t reserved() const { return reserved_; }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* at_ = nullptr;
  char* end_ = nullptr;
  std::size_t reserved_ = 0;
};

}  // namespace vexor
