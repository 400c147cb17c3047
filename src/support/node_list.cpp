/*
 * Keeps an owning doubly linked list and a variant whose nodes carry names. Nodes are made by
 * newNode, joined by link, taken out by unlink and ended by freeNode, so a derived list can change
 * the node type or its storage without touching the linking.
 */
#include "support/node_list.h"

#include "support/ascii.h"

namespace vexor {

NodeList::~NodeList() {
  // Inside a destructor the derived part is already gone, so freeNode resolves to this class's
  // version here and deletes whatever nodes are left.
  NodeList::destroy();
}

void NodeList::destroy() {
  Node* node = first_;
  while (node != nullptr) {
    // The successor is read first, because freeNode ends the node that holds the link.
    Node* next = node->next;
    freeNode(node);
    node = next;
  }
  first_ = last_ = nullptr;
  count_ = 0;
}

Node* NodeList::append(std::uint32_t data) {
  Node* node = newNode();
  node->data = data;
  link(node);
  return node;
}

Node* NodeList::findData(std::uint32_t data) const {
  for (Node* node = first_; node != nullptr; node = node->next) {
    if (node->data == data) return node;
  }
  return nullptr;
}

void NodeList::remove(Node* node) {
  if (node == nullptr) return;
  unlink(node);
  freeNode(node);
}

std::uint32_t NodeList::count() const {
  return count_;
}

Node* NodeList::first() const {
  return first_;
}

Node* NodeList::last() const {
  return last_;
}

void NodeList::setData(Node* node, std::uint32_t data) {
  node->data = data;
}

Node* NodeList::newNode() {
  return new Node;
}

void NodeList::freeNode(Node* node) {
  delete node;
}

void NodeList::link(Node* node) {
  node->next = node->prev = nullptr;
  if (first_ == nullptr) {
    first_ = node;
  } else if (last_ == nullptr) {
    // One node so far: the list gains its `last` only now.
    last_ = node;
    first_->next = node;
    node->prev = first_;
  } else {
    last_->next = node;
    node->prev = last_;
    last_ = node;
  }
  ++count_;
}

// `node` must be in this list, since the count drops unconditionally. Removing B from A, B first
// sets `last_` to A, which then equals `first_` and is reset to null.
void NodeList::unlink(Node* node) {
  Node* next = node->next;
  Node* prev = node->prev;
  --count_;
  if (next != nullptr) {
    next->prev = prev;
  } else {
    last_ = prev;
  }
  if (prev != nullptr) {
    prev->next = next;
  } else {
    first_ = next;
  }
  // A list of one node (or none) keeps no `last`.
  if (first_ == last_) last_ = nullptr;
  node->next = node->prev = nullptr;
}

NameNode* NameList::findName(std::string_view name) const {
  for (Node* node = first_; node != nullptr; node = node->next) {
    auto* named = static_cast<NameNode*>(node);
    if (EqualsNoCase(named->name, name)) return named;
  }
  return nullptr;
}

NameNode* NameList::add(std::string_view name) {
  // The cast relies on newNode making a NameNode, as the override below does. Names are not
  // checked for duplicates; findName returns the earliest.
  auto* node = static_cast<NameNode*>(newNode());
  node->name.assign(name);
  node->dotted = name.find('.') != std::string_view::npos;
  link(node);
  return node;
}

void NameList::removeName(std::string_view name) {
  if (NameNode* node = findName(name)) remove(node);
}

bool NameList::hasDot(const NameNode* node) const {
  return node->dotted;
}

bool NameList::hasExtension(const NameNode* node, std::string_view ext) const {
  const std::string& name = node->name;
  if (name.size() < 2 || ext.empty()) return false;
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  // "a.tar.gz" matches "gz" but not "tar.gz", and `ext` is given without its dot.
  return EqualsNoCase(std::string_view(name).substr(dot + 1), ext);
}

Node* NameList::newNode() {
  return new NameNode;
}

}  // namespace vexor
