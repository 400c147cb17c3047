#include "platform/captured_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace vexor::platform {
namespace {

// Appends `size` bytes in reads of 64 KiB, as a command's pipe gives them.
std::string Fill(CapturedText& text, std::size_t size) {
  std::string all;
  for (std::size_t i = 0; i < size; ++i)
    all.push_back(static_cast<char>('a' + i * 7 % 26));
  for (std::size_t at = 0; at < size; at += 65536)
    text.Append(all.data() + at, std::min<std::size_t>(65536, size - at));
  return all;
}

// Takes every piece; each must fit the memory bound, so writing out costs no more memory than
// capturing did.
std::string TakeBounded(CapturedText& text) {
  std::string taken;
  for (std::string piece; !(piece = text.TakePiece()).empty();) {
    EXPECT_LE(piece.size(), std::size_t{1} << 20);
    taken += piece;
  }
  return taken;
}

TEST(CapturedText, GivesBackEverythingInOrderInBoundedPieces) {
  for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{1} << 20,
                           (std::size_t{1} << 20) + 1, std::size_t{5} << 20}) {
    CapturedText text;
    const std::string all = Fill(text, size);
    CapturedText moved = std::move(text);
    EXPECT_EQ(TakeBounded(moved), all) << size;
    EXPECT_TRUE(moved.TakePiece().empty()) << size;
  }
}

TEST(CapturedText, WhatStaysInMemoryIsOnePiece) {
  CapturedText text;
  const std::string all = Fill(text, 300000);
  EXPECT_EQ(text.TakePiece(), all);
}

TEST(CapturedText, ASpillThatCannotBeWrittenKeepsABoundedBeginningAndSaysWhy) {
  std::FILE* full = std::fopen("/dev/full", "w+b");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full to spill into here";
  CapturedText text(full);
  const std::string all = Fill(text, std::size_t{5} << 20);
  EXPECT_EQ(text.Lost().rfind("fwrite(temporary file): ", 0), 0u) << text.Lost();
  CapturedText moved = std::move(text);
  EXPECT_FALSE(moved.Lost().empty());
  const std::string kept = TakeBounded(moved);
  // Memory keeps what the bound holds, and nothing is added after the loss.
  EXPECT_EQ(kept.size(), std::size_t{1} << 20);
  EXPECT_EQ(kept, all.substr(0, kept.size()));
}

}  // namespace
}  // namespace vexor::platform
