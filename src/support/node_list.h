#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexor {

/// A node of a NodeList: an opaque 32-bit data word and the links. Derived lists add fields.
struct Node {
  virtual ~Node() = default;
  std::uint32_t data = 0;
  Node* next = nullptr;
  Node* prev = nullptr;
};

/// A doubly linked list of nodes in insertion order that owns its nodes (never what a data word
/// refers to). `last` is set only while the list holds two or more nodes. A derived list that
/// keeps its nodes elsewhere than the heap empties itself in its own destructor.
class NodeList {
 public:
  NodeList() = default;
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;
  virtual ~NodeList();

  virtual void destroy();                            ///< frees every node; the list is then empty
  virtual Node* append(std::uint32_t data);          ///< a new node with `data` at the end
  virtual Node* findData(std::uint32_t data) const;  ///< first node with `data`, or null
  virtual void remove(Node* node);                   ///< unlinks and frees `node`; null is ignored
  virtual std::uint32_t count() const;
  virtual Node* first() const;
  virtual Node* last() const;  ///< null for a list of fewer than two nodes
  virtual void setData(Node* node, std::uint32_t data);

 protected:
  /// A fresh node of the list's own node type, so that `append` on a derived list links a node
  /// its other operations can read; the default is a Node from the heap.
  virtual Node* newNode();
  /// Ends a node that `newNode` made, already unlinked; the default deletes it.
  virtual void freeNode(Node* node);
  /// Links `node` at the end under the `last` rule and counts it.
  void link(Node* node);
  /// Unlinks `node` (not freed) and restores the `last` rule.
  void unlink(Node* node);

  Node* first_ = nullptr;
  Node* last_ = nullptr;
  std::uint32_t count_ = 0;
};

/// A NameList node: owns a copy of its name; `dotted` when the name holds a '.'.
struct NameNode : Node {
  std::string name;
  bool dotted = false;
};

/// A NodeList whose nodes carry names, found without regard to ASCII letter case.
class NameList : public NodeList {
 public:
  virtual NameNode* findName(std::string_view name) const;
  virtual NameNode* add(std::string_view name);  ///< a new node at the end, data 0
  virtual void removeName(std::string_view name);
  virtual bool hasDot(const NameNode* node) const;
  /// Whether the text after the name's last '.' equals `ext` without case; false for a name
  /// shorter than 2 characters, without '.', or an empty `ext`.
  virtual bool hasExtension(const NameNode* node, std::string_view ext) const;

 protected:
  Node* newNode() override;
};

}  // namespace vexor
