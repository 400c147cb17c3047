#include "support/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vexor {
namespace {

// Pieces of every size and alignment, large ones among them: each aligned as asked, none
// overlapping another, and every byte written keeps its value until the release.
TEST(Arena, PiecesAreAlignedAndApart) {
  Arena arena;
  struct Piece {
    char* at;
    std::size_t size;
    char fill;
  };
  std::vector<Piece> pieces;
  const std::size_t sizes[] = {1, 7, 8, 24, 72, 3, 5000, 1, 100000, 16, 0, 33};
  const std::size_t alignments[] = {1, 2, 4, 8, 16};
  for (int round = 0; round < 300; ++round) {
    const std::size_t size = sizes[round % std::size(sizes)];
    const std::size_t alignment = alignments[round % std::size(alignments)];
    auto* at = static_cast<char*>(arena.allocate(size, alignment));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignment, 0u) << round;
    const char fill = static_cast<char>('a' + round % 26);
    std::memset(at, fill, size);
    pieces.push_back({at, size, fill});
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    const Piece& p = pieces[i];
    EXPECT_EQ(std::string(p.at, p.size), std::string(p.size, p.fill));
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      const Piece& q = pieces[j];
      EXPECT_TRUE(p.at + p.size <= q.at || q.at + q.size <= p.at) << j;
    }
  }
  EXPECT_GE(arena.reserved(), std::size_t{300} * 100000 / std::size(sizes));
}

// Small pieces share blocks (the point of the arena): a thousand nodes' worth take a few
// blocks, not a thousand; after a release the arena holds nothing and serves again.
TEST(Arena, SmallPiecesShareBlocksAndReleaseEmptiesIt) {
  Arena arena;
  for (int i = 0; i < 1000; ++i)
    arena.allocate(72, 8);
  EXPECT_GE(arena.reserved(), std::size_t{72000});
  EXPECT_LT(arena.reserved(), std::size_t{4 * 72000});
  arena.release();
  EXPECT_EQ(arena.reserved(), 0u);
  auto* at = static_cast<char*>(arena.allocate(10, 1));
  std::memcpy(at, "0123456789", 10);
  EXPECT_EQ(std::string(at, 10), "0123456789");
  EXPECT_GT(arena.reserved(), 0u);
}

}  // namespace
}  // namespace vexor
