#include "macros/macro_expansion.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexor {

namespace {

constexpr std::size_t kMacroNameCapacity = 128;

/// Which chain of macro expansions produced each character of the text being expanded, so that
/// a macro met again inside its own expansion is recognised as a cycle.
///
/// Every character carries a chain: 0 for the text as given, else the chain of the reference it
/// replaced extended by the macro inserted. A reference takes the chain of its shallowest
/// character (the rightmost of equals). A reference to a macro already in that chain is a cycle.
/// That test ends every expansion: chains never repeat a name, so they are at most as deep as
/// the table is long, and each replacement removes a character of the reference's depth while
/// adding only deeper ones, so the counts of characters per depth, compared from depth 0 on,
/// decrease at every step. References side by side (one macro used many times in a text, a
/// value holding many references) get sibling chains, never each other's, so they raise no
/// alarm; only a macro reached again below itself does.
class Provenance {
 public:
  /// The chain of the reference occupying [start, end).
  std::uint32_t ReferenceChain(std::uint32_t start, std::uint32_t end) const {
    if (origin_.empty()) return 0;
    std::uint32_t best = origin_[start];
    for (std::uint32_t i = start + 1; i < end; ++i) {
      if (chains_[origin_[i]].depth <= chains_[best].depth) best = origin_[i];
    }
    return best;
  }

  bool Contains(std::uint32_t chain, const MacroNode* macro) const {
    for (; chain != 0; chain = chains_[chain].parent) {
      if (chains_[chain].macro == macro) return true;
    }
    return false;
  }

  /// Records that [start, end) of a text of `length` characters is replaced by `inserted`
  /// characters of `macro`'s value, reached through `chain`.
  void Replace(std::uint32_t length, std::uint32_t start, std::uint32_t end, std::uint32_t inserted,
               std::uint32_t chain, const MacroNode* macro) {
    if (origin_.empty()) {
      // Until something is inserted, every character belongs to the text as given.
      if (inserted == 0) return;
      origin_.assign(length, 0);
    }
    origin_.erase(origin_.begin() + start, origin_.begin() + end);
    if (inserted == 0) return;
    chains_.push_back({macro, chain, chains_[chain].depth + 1});
    origin_.insert(origin_.begin() + start, inserted,
                   static_cast<std::uint32_t>(chains_.size() - 1));
  }

 private:
  struct Chain {
    const MacroNode* macro;
    std::uint32_t parent;
    std::uint32_t depth;
  };
  std::vector<Chain> chains_{{nullptr, 0, 0}};
  std::vector<std::uint32_t> origin_;  ///< chain of every character; empty: all 0
};

}  // namespace

void ExpandMacros(Run& run, TextBuffer& text) {
  CountedString name(kMacroNameCapacity);
  Provenance provenance;
  for (;;) {
    // Always from the start: an inserted value is scanned in its turn, and a "$" left before
    // the reference can pair with a "(" that the value brings.
    text.MoveToStart();
    std::uint32_t start = text.Find("$(");
    if (start == kNotFound) break;
    text.Advance(2);
    std::uint32_t close = text.Find(")");
    if (close == kNotFound) {
      run.ReportScriptError("Error in macro: missing closing parenthesis\r\n");
      break;
    }
    text.CopyRangeTo(start + 2, close, name);
    const MacroNode* macro = run.MacroTable.lookup(name.view());
    std::uint32_t chain = provenance.ReferenceChain(start, close + 1);
    if (macro != nullptr && provenance.Contains(chain, macro)) {
      run.ReportScriptError("Recursive macro: " + name.str() + "\r\n");
      break;
    }
    std::uint32_t inserted = macro != nullptr ? macro->value.Length() : 0;
    provenance.Replace(text.Length(), start, close + 1, inserted, chain, macro);
    text.DeleteRange(start, close + 1);
    if (macro != nullptr) text.InsertBuffer(macro->value);
  }
  text.MoveToEnd();
}

}  // namespace vexor
