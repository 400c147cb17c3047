#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/counted_string.h"
#include "support/node_list.h"
#include "support/text_buffer.h"

namespace vexor {

/// A macro: its name and its value, a TextBuffer held in the node itself (default delimiters,
/// which the loop directive relies on to split the value into words).
struct MacroNode : Node {
  std::string name;
  TextBuffer value;
};

/// Every macro of a run, in creation order; names compare exactly (case matters), each name
/// occurs once. The list is the store; an index from name to node beside it answers look-ups
/// as the list scan would (the first node of that name in list order). A node's name must not
/// change while the node is in the table.
class MacroTable final : public NodeList {
 public:
  ~MacroTable() override;
  void destroy() override;
  Node* append(std::uint32_t data) override;  ///< a macro of empty name and value
  void remove(Node* node) override;
  /// Creates the macro, or replaces its value (append false), or appends one blank and `text`
  /// to its value trimmed of whitespace at both ends (append true). `text` stays the caller's.
  void set(std::string_view name, const TextBuffer& text, bool append);
  void undefine(std::string_view name);            ///< silent when absent
  MacroNode* lookup(std::string_view name) const;  ///< null when absent
  MacroNode* add(std::string_view name, const TextBuffer& text);
  /// Applies one command-line definition name=value / name+=value (trimmed in place); an empty
  /// value deletes the macro; no '=' does nothing. A name over 100 characters is fatal.
  void define(CountedString& definition);
  void setString(std::string_view name, std::string_view text, bool append);

 protected:
  Node* newNode() const override;

 private:
  /// A node for `name` at the end, its value empty (capacity 4094, default delimiters).
  MacroNode* addEmpty(std::string_view name);
  /// Replaces or extends an existing macro's value with `text`.
  void store(MacroNode& macro, std::string_view text, bool append);
  /// Records a node just linked at the end / a node about to be unlinked.
  void indexNode(MacroNode* macro);
  void unindexNode(MacroNode* macro);
  /// The slot holding `name`, or the empty slot where it would go; the index is not empty.
  std::size_t findSlot(std::string_view name, std::size_t hash) const;
  /// Doubles the slots (64 at first), placing every entry again.
  void growIndex();
  /// Empties the slot at `at`, moving later entries of its probe run back into the gap.
  void eraseSlot(std::size_t at);

  /// The first node of a name in list order and how many nodes bear it (more than one only
  /// when `add` or `append` made a second). A null `first` marks an empty slot.
  /// Of the hash only the low 32 bits are kept: the table never has more slots, and the slot
  /// then takes 16 bytes.
  struct IndexSlot {
    std::uint32_t hash = 0;
    std::uint32_t count = 0;
    MacroNode* first = nullptr;
  };
  /// Open addressing with linear probing, a power of two of slots, at most half of them used:
  /// one look-up reads a few adjacent slots and one node, where a node-based map would chase
  /// pointers through memory for every probe.
  std::vector<IndexSlot> index_;
  std::size_t indexed_ = 0;
};

/// Capacity of the name of a command-line definition.
inline constexpr std::size_t kDefinitionNameCapacity = 100;

}  // namespace vexor
