#include "support/arena.h"

#include <algorithm>
#include <cstdint>

namespace vexor {

namespace {

/// The first block is small, for the many runs that hold a few pieces; each later one is as
/// large as all before it together, up to the largest, so that a million pieces take a few
/// dozen allocations and at most about half a block lies unused.
constexpr std::size_t kFirstBlock = 4 * 1024;
constexpr std::size_t kLargestBlock = 16 * 1024 * 1024;

}  // namespace

void* Arena::allocate(std::size_t bytes, std::size_t alignment) {
  const auto at = reinterpret_cast<std::uintptr_t>(at_);
  std::size_t skip = (alignment - at % alignment) % alignment;
  if (at_ == nullptr || bytes + skip > static_cast<std::size_t>(end_ - at_)) {
    // A new block; what the old one has left is not used again. The blocks come from new,
    // aligned for any piece.
    const std::size_t size = std::max(bytes, std::clamp(reserved_, kFirstBlock, kLargestBlock));
    blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
    at_ = blocks_.back().get();
    end_ = at_ + size;
    reserved_ += size;
    skip = 0;
  }
  char* piece = at_ + skip;
  at_ = piece + bytes;
  return piece;
}

void Arena::release() {
  blocks_.clear();
  at_ = end_ = nullptr;
  reserved_ = 0;
}

}  // namespace vexor
