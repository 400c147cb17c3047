/*
 * Checks the status line's placeholder replacement, cutting and blanking of control characters
 * against a table of expected texts that share one set of counts.
 */
#include "support/status_line.h"

#include <gtest/gtest.h>

#include <string>

namespace vexor {
namespace {

TEST(StatusText, FormatsTheCountsAndCutsToTheWidth) {
  const StatusCounts counts{3, 7, 4, 12345};
  struct Row {
    const char* name;
    std::string_view format, description;
    // Counted in characters, not bytes: width 2 keeps three bytes when the first character takes
    // two.
    std::size_t width;
    std::string text;
  } rows[] = {
      {"default", kDefaultStatusFormat, "build/lvm.o", 80, "[3/7] build/lvm.o"},
      {"every field", "%f %s %r %e%% ", "x", 80, "3 7 4 12.345% x"},
      {"unknown and trailing %", "%q %", "", 80, "%q %"},
      {"cut to the width", "[%f/%s] ", "build/lvm.o", 10, "[3/7] buil"},
      {"a UTF-8 character stays whole", "", "\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9t"},
      {"control characters show as blanks", "", "a\tb\r\nc", 80, "a b  c"},
      {"no width", "[%f/%s] ", "x", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(StatusText(row.format, counts, row.description, row.width), row.text);
  }
  // 5 milliseconds need two zeros in front to fill the three decimals.
  EXPECT_EQ(StatusText("%e", {0, 0, 0, 5}, "", 80), "0.005");
}

}  // namespace
}  // namespace vexor
