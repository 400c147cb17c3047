/*
 * Tests the list through a one-line picture of its state, which shows the count, both ends and the
 * links in each direction, so one comparison catches a link left wrong. The list tests cover
 * growing, removing and finding; the name tests add look-up without case, the node type made by
 * append, and extensions.
 */
#include "support/node_list.h"

#include <gtest/gtest.h>

#include <string>

namespace vexor {
namespace {

/// "count:first:last:forward:backward", the data words in order along `next` and, from the
/// tail, along `prev`; "-" for a null field.
std::string Render(const NodeList& list) {
  auto word = [](const Node* n) { return n ? std::to_string(n->data) : std::string("-"); };
  std::string forward, backward;
  // The tail comes from the forward walk because `last()` is null for a single node. Words are
  // joined without separators, so single digits keep the picture readable.
  const Node* tail = nullptr;
  for (const Node* n = list.first(); n != nullptr; n = n->next) {
    forward += word(n);
    tail = n;
  }
  for (const Node* n = tail; n != nullptr; n = n->prev)
    backward += word(n);
  // A first node with something before it marks the text, so a stale `prev` fails the comparison.
  if (list.first() != nullptr && list.first()->prev != nullptr) backward += "!";
  return std::to_string(list.count()) + ":" + word(list.first()) + ":" + word(list.last()) + ":" +
         forward + ":" + backward;
}

TEST(NodeList, LastIsSetOnlyFromTheSecondNode) {
  NodeList list;
  EXPECT_EQ(Render(list), "0:-:-::");
  Node* one = list.append(1);
  EXPECT_EQ(Render(list), "1:1:-:1:1");
  Node* two = list.append(2);
  EXPECT_EQ(Render(list), "2:1:2:12:21");
  EXPECT_EQ(one->next, two);
  EXPECT_EQ(two->prev, one);
  list.append(3);
  EXPECT_EQ(Render(list), "3:1:3:123:321");
}

TEST(NodeList, RemovingRestoresTheLastRule) {
  struct Case {
    const char* name;
    int removeIndex;  // of the nodes 1, 2[, 3]
    int nodes;
    const char* expected;
  };
  // The first row removes node 1 of 1 and 2: one node stays, so the picture is count 1, first 2,
  // no last, and 2 in both directions.
  const Case cases[] = {
      {"first of two", 0, 2, "1:2:-:2:2"},    {"second of two", 1, 2, "1:1:-:1:1"},
      {"only node", 0, 1, "0:-:-::"},         {"middle of three", 1, 3, "2:1:3:13:31"},
      {"last of three", 2, 3, "2:1:2:12:21"}, {"first of three", 0, 3, "2:2:3:23:32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodeList list;
    Node* nodes[3] = {};
    for (int i = 0; i < c.nodes; ++i)
      nodes[i] = list.append(static_cast<std::uint32_t>(i + 1));
    list.remove(nodes[c.removeIndex]);
    EXPECT_EQ(Render(list), c.expected);
    // The list stays usable: a new node links in under the same rule.
    list.append(9);
    // One node went and one came, so the count is back at its start. Only the one-node row was
    // empty before the append, which leaves 9 alone and `last` null.
    EXPECT_EQ(list.count(), static_cast<std::uint32_t>(c.nodes));
    EXPECT_EQ(list.last() == nullptr, c.nodes == 1);
  }
}

TEST(NodeList, RemoveNullAndFindData) {
  NodeList list;
  list.remove(nullptr);
  Node* a = list.append(0xFFFFFFFFu);
  Node* b = list.append(7);
  list.append(7);
  EXPECT_EQ(list.findData(7), b);
  EXPECT_EQ(list.findData(0xFFFFFFFFu), a);
  EXPECT_EQ(list.findData(8), nullptr);
  // Changing the data leaves the node in its place, so the 8 stands at the front below.
  list.setData(a, 8);
  EXPECT_EQ(list.findData(8), a);
  list.remove(nullptr);
  EXPECT_EQ(Render(list), "3:8:7:877:778");
  list.destroy();
  EXPECT_EQ(Render(list), "0:-:-::");
}

TEST(NameList, AddFindAndRemoveByName) {
  NameList list;
  NameNode* out = list.add("out.txt");
  NameNode* readme = list.add("README");
  EXPECT_EQ(out->data, 0u);
  EXPECT_TRUE(list.hasDot(out));
  EXPECT_FALSE(list.hasDot(readme));
  EXPECT_EQ(list.findName("OUT.TXT"), out);
  EXPECT_EQ(list.findName("readme"), readme);
  // The whole name must match: neither a shorter text nor a trailing blank finds it.
  EXPECT_EQ(list.findName("out.tx"), nullptr);
  EXPECT_EQ(list.findName("out.txt "), nullptr);
  // Only letters fold: '[' and '{' are not the same character.
  list.add("a[b");
  EXPECT_EQ(list.findName("A{B"), nullptr);
  EXPECT_NE(list.findName("A[B"), nullptr);

  list.removeName("Out.Txt");
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(list.first(), readme);
  list.removeName("absent");
  EXPECT_EQ(list.count(), 2u);
  list.remove(list.findName("A[B"));
  EXPECT_EQ(list.count(), 1u);
  EXPECT_EQ(list.first(), readme);
  EXPECT_EQ(list.last(), nullptr);
}

TEST(NameList, AppendMakesANameNode) {
  NameList list;
  // append takes no name, so the node's is empty, and the cast below holds because the derived
  // `newNode` made it.
  Node* node = list.append(1);
  EXPECT_EQ(list.findName(""), node);
  EXPECT_FALSE(list.hasExtension(static_cast<NameNode*>(node), "txt"));
}

TEST(NameList, HasExtension) {
  struct Case {
    const char* name;
    const char* ext;
    bool expected;
  };
  // ".h" has just the two characters required; "out." is refused for its empty `ext`, although
  // nothing follows its dot either.
  const Case cases[] = {
      {"out.txt", "TXT", true}, {"out.txt", "txt", true},    {"out.txt", "tx", false},
      {"a.b.c", "c", true},     {"a.b.c", "b.c", false},     {"a", "", false},
      {"a", "a", false},        {"README", "README", false}, {"out.txt", "", false},
      {"out.", "", false},      {".h", "H", true},           {"x.", "x", false},
  };
  NameList list;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.ext);
    EXPECT_EQ(list.hasExtension(list.add(c.name), c.ext), c.expected);
  }
}

}  // namespace
}  // namespace vexor
