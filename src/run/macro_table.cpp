#include "run/macro_table.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "support/ascii.h"
#include "support/fatal.h"
#include "support/name_hash.h"

namespace vexor {

// Node, the lengths and the room: 64 bytes, all of them in the table's arena.
static_assert(sizeof(void*) != 8 || sizeof(MacroNode) == 64);

namespace {

/// The length of the macro `name`'s name and value together, which the node keeps in 32 bits.
std::uint32_t CheckedTotal(std::string_view name, std::uint64_t total) {
  if (total > 0xFFFFFFF0u)
    Fatal("Memory allocation failure",
          "the macro " + std::string(name) + ": a value of " + std::to_string(total) + " bytes");
  return static_cast<std::uint32_t>(total);
}

/// The index slots `names` names need: at most four in five used, so that probe runs stay a
/// few adjacent slots long while names just past a power of two do not take twice the room.
constexpr std::size_t RoomFor(std::size_t names) {
  return names + names / 4;
}

}  // namespace

MacroNode::~MacroNode() {
  release();
}

void MacroNode::rename(std::string_view name) {
  rebuild(name, {}, false, {});
}

void MacroNode::setValue(std::string_view text, bool append) {
  if (!append && inNode() && nameLength_ + text.size() <= kInline) {
    // The usual short value replacing a short one: in place (the two may overlap). An empty
    // value may have no storage at all, and memmove takes no null pointer even for no bytes.
    if (!text.empty()) std::memmove(inline_ + nameLength_, text.data(), text.size());
    valueLength_ = static_cast<std::uint32_t>(text.size());
    return;
  }
  if (append) {
    rebuild(name(), TrimChars(value(), kWhitespace), true, text);
  } else {
    rebuild(name(), {}, false, text);
  }
}

void MacroNode::refer(std::string_view name, std::string_view value) {
  const std::uint32_t total = CheckedTotal(name, std::uint64_t{name.size()} + value.size());
  if (total <= kInline) {
    rebuild(name, {}, false, value);
    return;
  }
  release();
  nameLength_ = static_cast<std::uint32_t>(name.size());
  valueLength_ = total - nameLength_;
  far_ = Far{name.data(), value.data(), false};
}

void MacroNode::keepCopy() {
  if (!inNode() && !far_.owned) rebuild(name(), {}, false, value());
}

void MacroNode::release() {
  if (!inNode() && far_.owned) delete[] far_.name;
}

void MacroNode::rebuild(std::string_view name, std::string_view kept, bool blank,
                        std::string_view added) {
  const std::uint32_t total =
      CheckedTotal(name, std::uint64_t{name.size()} + kept.size() + (blank ? 1 : 0) + added.size());
  // The parts are put together in fresh storage and only then is the old released: any of them
  // may read it.
  char small[kInline];
  char* out = total > kInline ? new char[total] : small;
  char* at = std::copy(name.begin(), name.end(), out);
  at = std::copy(kept.begin(), kept.end(), at);
  if (blank) *at++ = ' ';
  std::copy(added.begin(), added.end(), at);
  release();
  nameLength_ = static_cast<std::uint32_t>(name.size());
  valueLength_ = total - nameLength_;
  if (inNode()) {
    std::copy(small, small + total, inline_);
  } else {
    far_ = Far{out, out + nameLength_, true};
  }
}

MacroTable::~MacroTable() {
  MacroTable::destroy();
}

// A macro's own block goes with its node (MacroNode's destructor frees it), the nodes and the
// declarations' texts with the arena.
void MacroTable::destroy() {
  index_ = {};
  indexed_ = 0;
  NodeList::destroy();
  freeRooms_ = nullptr;
  arena_.release();
  words_.clear();
}

Node* MacroTable::append(std::uint32_t data) {
  Node* node = NodeList::append(data);
  auto* macro = static_cast<MacroNode*>(node);
  indexNode(macro, NameHash(macro->name()));
  return node;
}

void MacroTable::remove(Node* node) {
  if (node == nullptr) return;
  unindexNode(static_cast<MacroNode*>(node));
  NodeList::remove(node);
}

void MacroTable::set(std::string_view name, const TextBuffer& text, bool append) {
  setString(name, text.View(), append);
}

void MacroTable::undefine(std::string_view name) {
  MacroNode* macro = lookup(name);
  if (macro != nullptr) remove(macro);
}

MacroNode* MacroTable::lookup(std::string_view name) const {
  return find(name, NameHash(name));
}

std::uint64_t MacroTable::prefetch(std::string_view name) const {
  const std::uint64_t hash = NameHash(name);
  if (!index_.empty()) __builtin_prefetch(&index_[hash & (index_.size() - 1)]);
  return hash;
}

MacroNode* MacroTable::add(std::string_view name, const TextBuffer& text) {
  MacroNode* macro = addEmpty(name, NameHash(name));
  macro->setValue(text.View(), false);
  return macro;
}

std::string MacroTable::define(CountedString& definition) {
  std::string trimmed(TrimChars(definition.view(), kSpaceTab));
  definition.assign(trimmed);
  std::string_view text = definition.view();

  // The name runs to the first '='; a '+' right before it selects appending instead of
  // belonging to the name, any other '+' is a name character.
  bool append = false;
  std::size_t nameEnd = text.find('=');
  if (nameEnd == std::string_view::npos) return {};
  if (nameEnd > 0 && text[nameEnd - 1] == '+') {
    append = true;
    --nameEnd;
  }
  CountedString name;
  name.assign(TrimChars(text.substr(0, nameEnd), kSpaceTab));

  std::string_view value = text.substr(nameEnd + (append ? 2 : 1));
  if (value.empty()) {
    undefine(name.view());
  } else {
    setString(name.view(), TrimChars(value, kWhitespace), append);
  }
  return append ? std::string() : name.str();
}

void MacroTable::setString(std::string_view name, std::string_view text, bool append) {
  setHashed(name, NameHash(name), text, append);
}

void MacroTable::setHashed(std::string_view name, std::uint64_t hash, std::string_view text,
                           bool append) {
  MacroNode* macro = find(name, hash);
  if (macro == nullptr) {
    macro = addEmpty(name, hash);
    append = false;
  } else {
    dropWords(macro);
  }
  macro->setValue(text, append);
}

void MacroTable::declare(std::string_view name, std::uint64_t hash, std::string_view text,
                         bool append, bool inPlace) {
  MacroNode* macro = find(name, hash);
  if (macro != nullptr) dropWords(macro);
  if (macro != nullptr && append) {
    // Grown, the value needs a block of its own: one text may be appended to many times.
    macro->setValue(text, true);
    return;
  }
  if (!inPlace && name.size() + text.size() > MacroNode::kInline) {
    auto* room = static_cast<char*>(arena_.allocate(name.size() + text.size(), 1));
    std::copy(text.begin(), text.end(), std::copy(name.begin(), name.end(), room));
    name = {room, name.size()};
    text = {room + name.size(), text.size()};
  }
  if (macro != nullptr) {
    macro->refer(name, text);
    return;
  }
  macro = static_cast<MacroNode*>(newNode());
  macro->refer(name, text);
  link(macro);
  indexNode(macro, hash);
}

void MacroTable::keepReferredTexts() {
  for (Node* node = first_; node != nullptr; node = node->next) {
    static_cast<MacroNode*>(node)->keepCopy();
  }
}

void MacroTable::startWords(const MacroNode* macro) {
  auto [cursor, made] = words_.try_emplace(macro);
  if (made) cursor->second.InsertString(macro->value());
  cursor->second.MoveToStart();
}

CountedString* MacroTable::readWord(const MacroNode* macro, CountedString& dest) {
  auto cursor = words_.find(macro);
  if (cursor != words_.end()) return cursor->second.ReadWordInto(&dest);
  // A value set since the words were started: its cursor stands at its end.
  dest.clear();
  return nullptr;
}

Node* MacroTable::newNode() {
  void* room = freeRooms_ != nullptr ? std::exchange(freeRooms_, freeRooms_->next)
                                     : arena_.allocate(sizeof(MacroNode), alignof(MacroNode));
  return new (room) MacroNode;
}

void MacroTable::freeNode(Node* node) {
  dropWords(static_cast<MacroNode*>(node));
  static_cast<MacroNode*>(node)->~MacroNode();
  freeRooms_ = new (static_cast<void*>(node)) FreeRoom{freeRooms_};
}

MacroNode* MacroTable::find(std::string_view name, std::uint64_t hash) const {
  if (index_.empty()) return nullptr;
  return index_[findSlot(name, hash)].first;
}

MacroNode* MacroTable::addEmpty(std::string_view name, std::uint64_t hash) {
  auto* macro = static_cast<MacroNode*>(newNode());
  macro->rename(name);
  link(macro);
  indexNode(macro, hash);
  return macro;
}

void MacroTable::indexNode(MacroNode* macro, std::uint64_t hash) {
  if (RoomFor(indexed_ + 1) > index_.size()) reserve(1);
  IndexSlot& slot = index_[findSlot(macro->name(), hash)];
  // Nodes are linked at the end, so a name already indexed keeps its earlier node.
  if (slot.first == nullptr) {
    slot = IndexSlot{static_cast<std::uint32_t>(hash), 0, macro};
    ++indexed_;
  }
  ++slot.count;
}

void MacroTable::unindexNode(MacroNode* macro) {
  if (index_.empty()) return;
  std::size_t at = findSlot(macro->name(), NameHash(macro->name()));
  IndexSlot& slot = index_[at];
  if (slot.first == nullptr) return;
  if (--slot.count == 0) {
    eraseSlot(at);
    return;
  }
  if (slot.first != macro) return;
  // A second node of the name exists only after `add` or `append`; it stands later in the
  // list than the first, which is leaving.
  for (Node* node = macro->next; node != nullptr; node = node->next) {
    auto* later = static_cast<MacroNode*>(node);
    if (later->name() == macro->name()) {
      slot.first = later;
      return;
    }
  }
}

std::size_t MacroTable::findSlot(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const IndexSlot& slot = index_[at];
    if (slot.first == nullptr ||
        (slot.hash == static_cast<std::uint32_t>(hash) && slot.first->name() == name))
      return at;
  }
}

void MacroTable::reserve(std::size_t more) {
  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(64, RoomFor(indexed_ + more)));
  if (slots <= index_.size()) return;
  const TableArray<IndexSlot> old = std::exchange(index_, TableArray<IndexSlot>(slots));
  const std::size_t mask = index_.size() - 1;
  for (const IndexSlot& slot : old) {
    if (slot.first == nullptr) continue;
    std::size_t at = slot.hash & mask;
    while (index_[at].first != nullptr)
      at = (at + 1) & mask;
    index_[at] = slot;
  }
}

void MacroTable::eraseSlot(std::size_t at) {
  const std::size_t mask = index_.size() - 1;
  std::size_t hole = at;
  for (std::size_t next = (at + 1) & mask; index_[next].first != nullptr;
       next = (next + 1) & mask) {
    // An entry may fill the hole when the hole lies on its probe path: between its home slot
    // and where it stands now.
    std::size_t home = index_[next].hash & mask;
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      index_[hole] = index_[next];
      hole = next;
    }
  }
  index_[hole] = IndexSlot{};
  --indexed_;
}

}  // namespace vexor
