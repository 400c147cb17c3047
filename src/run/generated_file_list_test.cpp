#include "run/generated_file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/fake_host.h"

namespace vexor {
namespace {

/// The list as "path:keep" entries.
std::vector<std::string> Entries(const GeneratedFileList& list) {
  std::vector<std::string> entries;
  for (const GeneratedFile& file : list)
    entries.push_back(file.path + (file.keep ? ":1" : ":0"));
  return entries;
}

// Deletion goes first to last, once per unkept entry (a path listed twice is asked for twice,
// the second time in vain), and leaves the kept entries in their order for the next deletion.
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
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"/work/k1:1", "/work/k2:1"}));
  EXPECT_EQ(host.files.size(), 2u);

  list.add("/work/c", false);
  host.deleted.clear();
  list.deleteUnkept(host);
  EXPECT_EQ(host.deleted, std::vector<std::string>{"/work/c"});
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"/work/k1:1", "/work/k2:1"}));
}

}  // namespace
}  // namespace vexor
