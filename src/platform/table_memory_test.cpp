// Memory for tables, through the platform header alone: the same cases run natively and, in the
// Windows build, under wine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace vexor::platform {
namespace {

// Sizes below, at and around the huge-page size (2 MB), where the mapping is trimmed to it:
// every byte is zero and every byte can be written, up to the last.
TEST(TableMemoryTest, ZeroedAndWritableToTheEnd) {
  constexpr std::size_t kMB = std::size_t{1} << 20;
  for (std::size_t bytes :
       {std::size_t{0}, std::size_t{1}, 2 * kMB - 1, 2 * kMB, 2 * kMB + 1, 5 * kMB + 123}) {
    SCOPED_TRACE(std::to_string(bytes));
    auto* table = static_cast<unsigned char*>(AllocateTable(bytes));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(std::all_of(table, table + bytes, [](unsigned char c) { return c == 0; }));
    std::fill(table, table + bytes, 0xA5);  // a page not mapped writable would end the test
    FreeTable(table, bytes);
  }
}

}  // namespace
}  // namespace vexor::platform
