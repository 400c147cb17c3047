#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "support/arena.h"
#include "support/counted_string.h"
#include "support/node_list.h"
#include "support/table_array.h"
#include "support/text_buffer.h"

namespace vexor {

/// A macro: its name and its value, both in the node when they fit in kInline bytes (most
/// do), else outside it: in one block of their size that the node owns, or where they lie in a
/// text the node refers to (see `refer`).
class MacroNode final : public Node {
 public:
  static constexpr std::size_t kInline = 24;

  MacroNode() = default;
  MacroNode(const MacroNode&) = delete;
  MacroNode& operator=(const MacroNode&) = delete;
  ~MacroNode() override;

  std::string_view name() const { return {inNode() ? inline_ : far_.name, nameLength_}; }
  std::string_view value() const {
    return {inNode() ? inline_ + nameLength_ : far_.value, valueLength_};
  }
  /// Names the macro and empties its value.
  void rename(std::string_view name);
  /// Replaces the value by `text`, or (append) appends one blank and `text` to the value
  /// trimmed of whitespace at both ends; `text` may lie in this node.
  void setValue(std::string_view text, bool append);
  /// Names the macro and gives it `value`: copied into the node when both fit, else used where
  /// they lie, which must stay unchanged until the node is renamed, given another value or
  /// ended. Neither may lie in this node's own block.
  void refer(std::string_view name, std::string_view value);
  /// Copies a name and value that lie in a text the node refers to into a block of its own.
  void keepCopy();

 private:
  bool inNode() const { return nameLength_ + valueLength_ <= kInline; }
  /// Frees the block the node owns, if any; the lengths stay.
  void release();
  /// Makes name, kept, a blank (when `blank`) and added the node's text; each may lie in it.
  void rebuild(std::string_view name, std::string_view kept, bool blank, std::string_view added);

  /// Name and value kept outside the node. `owned`: `name` starts a block made by new[] that
  /// holds the name and then the value.
  struct Far {
    const char* name;
    const char* value;
    bool owned;
  };

  std::uint32_t nameLength_ = 0;
  std::uint32_t valueLength_ = 0;
  union {
    Far far_;
    char inline_[kInline] = {};
  };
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
  /// Starts fetching the index slot a look-up of `name` reads first, so that one made soon
  /// after does not wait on memory; answers the name's hash, for setHashed.
  std::uint64_t prefetch(std::string_view name) const;
  /// Makes room in the index for `more` names beside those it holds, so that adding them does
  /// not grow it on the way (growing places every entry again).
  void reserve(std::size_t more);
  MacroNode* add(std::string_view name, const TextBuffer& text);
  /// Applies one command-line definition name=value / name+=value (trimmed in place); an empty
  /// value deletes the macro; no '=' does nothing. A name over 100 characters is fatal. Answers
  /// the name of a "=" definition; empty for "+=" and for no definition.
  std::string define(CountedString& definition);
  void setString(std::string_view name, std::string_view text, bool append);  ///< as set
  /// As setString, `hash` being what prefetch answered for `name`.
  void setHashed(std::string_view name, std::uint64_t hash, std::string_view text, bool append);
  /// As setHashed, for a declaration that a run reads once (the [MACROS] section): a value
  /// given (not appended) whose name and value need room outside the node takes it from the
  /// table's own memory, kept until the table is emptied. With `inPlace`, `name` and `text` lie
  /// in a text that stays unchanged as long as the macro refers to them (the loaded script),
  /// and the macro uses them there; `keepReferredTexts` copies them before that text goes.
  void declare(std::string_view name, std::uint64_t hash, std::string_view text, bool append,
               bool inPlace);
  /// Gives every macro that refers to a text it does not own a copy of its own.
  void keepReferredTexts();
  /// Starts reading the words of `macro`'s value from its first (a loop's list).
  void startWords(const MacroNode* macro);
  /// The next word of `macro`'s value into `dest`, or nullptr (dest emptied) after the last:
  /// words as TextBuffer::ReadWordInto reads them. A value set since startWords has no words
  /// left.
  CountedString* readWord(const MacroNode* macro, CountedString& dest);

 protected:
  Node* newNode() override;
  /// Ends the node; its room serves the next node made.
  void freeNode(Node* node) override;

 private:
  /// The first node of `name`, whose NameHash is `hash`, or null.
  MacroNode* find(std::string_view name, std::uint64_t hash) const;
  /// A node for `name` (of hash `hash`) at the end, its value empty.
  MacroNode* addEmpty(std::string_view name, std::uint64_t hash);
  /// Records a node just linked at the end (its name's hash given) / a node about to be
  /// unlinked.
  void indexNode(MacroNode* macro, std::uint64_t hash);
  void unindexNode(MacroNode* macro);
  /// The slot holding `name`, or the empty slot where it would go; the index is not empty.
  std::size_t findSlot(std::string_view name, std::uint64_t hash) const;
  /// Empties the slot at `at`, moving later entries of its probe run back into the gap.
  void eraseSlot(std::size_t at);
  /// Ends the word cursor of `macro`, whose value changes or which ends.
  void dropWords(const MacroNode* macro) {
    if (!words_.empty()) words_.erase(macro);
  }

  /// The first node of a name in list order and how many nodes bear it (more than one only
  /// when `add` or `append` made a second). A null `first` marks an empty slot.
  /// Of the hash only the low 32 bits are kept: the table never has more slots, and the slot
  /// then takes 16 bytes.
  struct IndexSlot {
    std::uint32_t hash = 0;
    std::uint32_t count = 0;
    MacroNode* first = nullptr;
  };
  /// Open addressing with linear probing, a power of two of slots, at most four in five used:
  /// one look-up reads a few adjacent slots and one node, where a node-based map would chase
  /// pointers through memory for every probe.
  TableArray<IndexSlot> index_;
  std::size_t indexed_ = 0;

  /// The nodes, and the texts of declarations: one allocation for many of them, where a node
  /// from the heap would cost one each and a heap header.
  Arena arena_;
  /// The room of ended nodes, linked through it, for the next nodes made.
  struct FreeRoom {
    FreeRoom* next;
  };
  FreeRoom* freeRooms_ = nullptr;

  /// The word cursors of the macros loops read, each over a copy of the value made by
  /// startWords. Few macros have one, so the nodes keep no room for it.
  std::unordered_map<const MacroNode*, TextBuffer> words_;
};

}  // namespace vexor
