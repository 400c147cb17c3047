#include "macros/macro_expansion.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vexor {

namespace {

constexpr std::size_t kMacroNameCapacity = 128;

/// A run of "$" before a reference counts as at most this long. Longer runs are taken as equal,
/// which keeps the number of expansion contexts finite; no script writes so many.
constexpr std::uint32_t kDollarRunLimit = 128;

/// Which chain of macro expansions produced each character of the text being expanded, so that
/// a macro met again inside its own expansion is recognised as a cycle.
///
/// Every character carries a chain: 0 for the text as given, else the chain of the reference it
/// replaced extended by the macro inserted. A reference takes the chain of its ")": everything
/// before the ")" comes from the same expansion or from ones nested in it, except a "$" just
/// before an inserted "(", which the text around supplied. That "$" is why an expansion also
/// records its context, the run of "$" right before the reference: a value beginning with "("
/// behaves differently after a "$", and a macro re-entered in another context is no cycle. The
/// same macro in the same context inside its own expansion repeats that expansion forever
/// (only runs of "$" past kDollarRunLimit are told apart too coarsely).
///
/// That test ends every expansion: chains never repeat a (macro, context) pair, so they are at
/// most as deep as there are pairs, and each replacement removes the ")" at its chain's depth
/// and only adds characters one level deeper, so the counts of characters per depth, compared
/// from depth 0 on, decrease at every step. References side by side (one macro used many times
/// in a text, a value holding many references) get sibling chains, never each other's.
class Provenance {
 public:
  /// The chain of the reference whose ")" stands at `close`.
  std::uint32_t ReferenceChain(std::uint32_t close) const {
    return origin_.empty() ? 0 : origin_[close];
  }

  bool Contains(std::uint32_t chain, const MacroNode* macro, std::uint32_t context) const {
    for (; chain != 0; chain = chains_[chain].parent) {
      if (chains_[chain].macro == macro && chains_[chain].context == context) return true;
    }
    return false;
  }

  /// Records that [start, end) of a text of `length` characters is replaced by `inserted`
  /// characters of `macro`'s value, reached through `chain` in `context`.
  void Replace(std::uint32_t length, std::uint32_t start, std::uint32_t end, std::uint32_t inserted,
               std::uint32_t chain, const MacroNode* macro, std::uint32_t context) {
    if (origin_.empty()) {
      // Until something is inserted, every character belongs to the text as given.
      if (inserted == 0) return;
      origin_.assign(length, 0);
    }
    origin_.erase(origin_.begin() + start, origin_.begin() + end);
    if (inserted == 0) return;
    chains_.push_back({macro, context, chain});
    origin_.insert(origin_.begin() + start, inserted,
                   static_cast<std::uint32_t>(chains_.size() - 1));
  }

 private:
  struct Chain {
    const MacroNode* macro;
    std::uint32_t context;
    std::uint32_t parent;
  };
  std::vector<Chain> chains_{{nullptr, 0, 0}};
  std::vector<std::uint32_t> origin_;  ///< chain of every character; empty: all 0
};

/// The number of "$" right before `start`, up to kDollarRunLimit.
std::uint32_t DollarRun(const TextBuffer& text, std::uint32_t start) {
  std::string_view before = text.View().substr(0, start);
  std::uint32_t run = 0;
  while (run < kDollarRunLimit && run < before.size() && before[before.size() - 1 - run] == '$')
    ++run;
  return run;
}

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
    std::uint32_t chain = provenance.ReferenceChain(close);
    std::uint32_t context = DollarRun(text, start);
    if (macro != nullptr && provenance.Contains(chain, macro, context)) {
      run.ReportScriptError("Recursive macro: " + name.str() + "\r\n");
      break;
    }
    std::uint32_t inserted = macro != nullptr ? macro->value.Length() : 0;
    provenance.Replace(text.Length(), start, close + 1, inserted, chain, macro, context);
    text.DeleteRange(start, close + 1);
    if (macro != nullptr) text.InsertBuffer(macro->value);
  }
  text.MoveToEnd();
}

}  // namespace vexor
