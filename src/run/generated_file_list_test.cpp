#include "run/generated_file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/fake_host.h"

namespace vexor {
namespace {

/// The paths the list would delete.
std::vector<std::string> Entries(const GeneratedFileList& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

// Deletion goes first to last, once per unkept entry (a path listed twice is asked for twice,
// the second time in vain); a kept file is never asked for, and the list is empty afterwards.
TEST(GeneratedFileList, DeletesUnkeptEntriesInOrderAndKeepsTheRest) {
  kit::FakeHost host;
  host.Put("/work/a", "");
  host.Put("/work/k1", "");
  host.Put("/work/b", "");
  host.Put("/work/k2", "");
  GeneratedFileList list;
  list.add("/work/a", false);
  list.add("/work/k1", true);
  list.add("/work/b", false);
  list.add("/work/a", false);
  list.add("/work/k2", true);
  list.add("/work/gone", false);

  list.deleteUnkept(host);
  EXPECT_EQ(host.deleted,
            (std::vector<std::string>{"/work/a", "/work/b", "/work/a", "/work/gone"}));
  EXPECT_TRUE(Entries(list).empty());
  EXPECT_EQ(host.files.size(), 2u);

  list.add("/work/c", false);
  host.deleted.clear();
  list.deleteUnkept(host);
  EXPECT_EQ(host.deleted, std::vector<std::string>{"/work/c"});
  EXPECT_TRUE(Entries(list).empty());
}

}  // namespace
}  // namespace vexor
