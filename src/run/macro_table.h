#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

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

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  /// The first node of a name in list order and how many nodes bear it (more than one only
  /// when `add` or `append` made a second).
  struct IndexEntry {
    MacroNode* first;
    std::uint32_t count;
  };
  std::unordered_map<std::string, IndexEntry, NameHash, std::equal_to<>> index_;
};

/// Capacity of the name of a command-line definition.
inline constexpr std::size_t kDefinitionNameCapacity = 100;

}  // namespace vexor
