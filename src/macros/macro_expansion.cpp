#include "macros/macro_expansion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/ascii.h"

namespace vexor {

namespace {

/// A run of "$" before a reference counts as at most this long. Longer runs are taken as equal,
/// which keeps the number of expansion contexts finite; no script writes so many.
constexpr std::uint32_t kDollarRunLimit = 128;

/// Which chain of macro expansions produced each character of the text being expanded, so that
/// a macro met again inside its own expansion is recognised as a cycle.
///
/// Every character carries a chain (that of the piece of text it stands in, see Expansion): 0
/// for the text as given, else the chain of the reference it replaced extended by the macro
/// inserted. A reference takes the chain of its ")": everything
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
  struct Chain {
    const MacroNode* macro;
    std::uint32_t context;
    std::uint32_t parent;
  };

  /// `chains` is storage kept between expansions, so that one allocates nothing of its own.
  explicit Provenance(std::vector<Chain>& chains) : chains_(chains) {
    chains_.assign(1, {nullptr, 0, 0});
  }

  bool Contains(std::uint32_t chain, const MacroNode* macro, std::uint32_t context) const {
    for (; chain != 0; chain = chains_[chain].parent) {
      if (chains_[chain].macro == macro && chains_[chain].context == context) return true;
    }
    return false;
  }

  /// A new chain: `macro` inserted in `context` by a reference of chain `parent`. A chain is
  /// known only by what it holds, so one equal to the newest is that one again: a macro used
  /// many times side by side adds one chain, not one per use.
  std::uint32_t Extend(std::uint32_t parent, const MacroNode* macro, std::uint32_t context) {
    const Chain& newest = chains_.back();
    if (newest.macro == macro && newest.context == context && newest.parent == parent)
      return static_cast<std::uint32_t>(chains_.size() - 1);
    chains_.push_back({macro, context, parent});
    return static_cast<std::uint32_t>(chains_.size() - 1);
  }

 private:
  std::vector<Chain>& chains_;
};

/// The text being expanded, as the characters already passed over (`done`) followed by the rest.
/// The rest is a stack of pieces, the innermost inserted value on top, each the unread part of
/// a value (or of the given text) with the chain of its characters. A replacement therefore
/// copies nothing: it drops the reference from the top pieces and pushes the macro's value.
///
/// The scan resumes where the last reference began, one character early: the text before that
/// reference held no "$(" and still holds none, except that its last character, a "$", may pair
/// with a "(" that the inserted value (or the text after an empty one) brings. That is what the
/// rescan from the start would find first too, so both meet the same references in the same
/// order, with the same chains and contexts.
class Expansion {
 public:
  struct Piece {
    const char* at;
    const char* end;
    std::uint32_t chain;
  };

  /// `given` must stay unchanged until Finish(); `done` receives the text passed over (and is
  /// the result then), `pieces` is storage kept between expansions.
  Expansion(std::string_view given, std::string& done, std::vector<Piece>& pieces)
      : done_(done), pieces_(pieces) {
    done_.clear();
    done_.reserve(given.size());
    pieces_.assign(1, {given.data(), given.data() + given.size(), 0});
  }

  /// Moves on to the next "$(": true with `done` ending in its "$" and the top piece on its
  /// "("; false when the text holds no further reference before its end or a NUL (the scan of
  /// the text stops at a NUL, as a search in a terminated string would).
  bool NextReference() {
    while (!pieces_.empty()) {
      Piece& top = pieces_.back();
      if (top.at == top.end) {
        pieces_.pop_back();
        continue;
      }
      if (!done_.empty() && done_.back() == '$' && *top.at == '(') return true;
      std::string_view rest(top.at, static_cast<std::size_t>(top.end - top.at));
      // A NUL is looked for only up to the reference, so that a scan costs what it passes.
      std::size_t ref = rest.find("$(");
      const std::size_t before = ref != std::string_view::npos ? ref : rest.size();
      const char* nul = FindByte(rest.data(), before, 0);
      if (nul != nullptr) {
        done_.append(top.at, nul);
        top.at = nul;
        return false;
      }
      if (ref != std::string_view::npos) {
        done_.append(rest.substr(0, ref + 1));
        top.at += ref + 1;
        return true;
      }
      done_.append(rest);
      top.at += rest.size();
    }
    return false;
  }

  /// With the scan on a reference: finds its ")" (the first after the "(", unless a NUL or the
  /// end comes first) and fills `name` with the text between; false when there is none.
  bool FindClose(std::string& name) {
    name.clear();
    std::size_t piece = pieces_.size() - 1;
    const char* p = pieces_[piece].at + 1;
    for (;;) {
      const Piece& in = pieces_[piece];
      auto left = static_cast<std::size_t>(in.end - p);
      const char* close = static_cast<const char*>(std::memchr(p, ')', left));
      std::size_t upTo = close != nullptr ? static_cast<std::size_t>(close - p) : left;
      if (FindByte(p, upTo, 0) != nullptr) return false;
      name.append(p, upTo);
      if (close != nullptr) {
        closePiece_ = piece;
        close_ = close;
        return true;
      }
      if (piece == 0) return false;
      p = pieces_[--piece].at;
    }
  }

  /// The "(" of the reference NextReference found.
  const char* ReferenceOpen() const { return pieces_.back().at; }

  /// The chain of the reference found by FindClose: that of its ")".
  std::uint32_t ReferenceChain() const { return pieces_[closePiece_].chain; }

  /// The number of "$" right before the reference's own "$", up to kDollarRunLimit.
  std::uint32_t Context() const {
    std::uint32_t run = 0;
    std::size_t before = done_.size() - 1;
    while (run < kDollarRunLimit && run < before && done_[before - 1 - run] == '$')
      ++run;
    return run;
  }

  /// Removes the reference found by FindClose and puts `value` (of chain `chain`) in its place.
  void Replace(std::string_view value, std::uint32_t chain) {
    done_.pop_back();
    pieces_.resize(closePiece_ + 1);
    pieces_.back().at = close_ + 1;
    if (!value.empty()) pieces_.push_back({value.data(), value.data() + value.size(), chain});
  }

  /// Puts the rest after `done`, which then holds the whole text as it stands.
  void Finish() {
    for (auto piece = pieces_.rbegin(); piece != pieces_.rend(); ++piece)
      done_.append(piece->at, piece->end);
  }

 private:
  std::string& done_;
  std::vector<Piece>& pieces_;  ///< the top piece is read first
  std::size_t closePiece_ = 0;
  const char* close_ = nullptr;
};

/// The value a text of one reference stands for, when that value holds no reference: the whole
/// expansion, found without the scan. Nothing for any other text, and for a name the scan
/// would reject (one holding a NUL).
std::optional<std::string_view> LoneReferenceValue(Run& run, std::string_view text) {
  if (text.size() < 3 || !text.starts_with("$(") || text.back() != ')') return std::nullopt;
  std::string_view name = text.substr(2, text.size() - 3);
  if (name.find_first_of(std::string_view(")\0", 2)) != name.npos) return std::nullopt;
  const MacroNode* macro = run.MacroTable.lookup(name);
  if (macro == nullptr) return std::string_view{};
  if (macro->value().find("$(") != std::string_view::npos) return std::nullopt;
  return macro->value();
}

/// Where the reference whose "(" is at `open` stands in the script: there when the text being
/// expanded is the script's own; else the last `reference` (its "$(" and the name's first
/// word) before the cursor, taken back to the first reference of its line left open after the
/// line's last ")" before it; else the start of the cursor's line, when a macro's value gave it.
std::uint32_t PlaceOfReference(Run& run, const char* open, std::string_view reference) {
  const std::string_view script = run.ScriptText().View();
  if (open > script.data() && open < script.data() + script.size())
    return static_cast<std::uint32_t>(open - 1 - script.data());
  const std::size_t cursor = std::min<std::size_t>(run.ScriptText().Position(), script.size());
  const std::size_t found = script.rfind(reference, cursor);
  const std::size_t lineBreak = script.rfind('\n', found == script.npos ? cursor : found);
  const std::size_t lineStart = lineBreak == script.npos ? 0 : lineBreak + 1;
  if (found == script.npos) return static_cast<std::uint32_t>(lineStart);
  const std::string_view before = script.substr(lineStart, found - lineStart);
  const std::size_t close = before.rfind(')');
  const std::size_t first = before.find("$(", close == before.npos ? 0 : close);
  return static_cast<std::uint32_t>(lineStart + (first == before.npos ? before.size() : first));
}

/// "$(" and the reference's name up to its first blank: the reference as an error names it.
std::string OpenReference(std::string_view name) {
  return "$(" + std::string(name.substr(0, name.find_first_of(kWhitespace)));
}

/// The expansion of `text` by the scan into `result` (which `text` must not lie in), with its
/// reports left out when `quiet`; false after an error.
bool ScanAndExpand(Run& run, std::string_view text, bool quiet, std::string& result) {
  // Every line of a script is expanded: the scan's own storage is kept from one to the next
  // rather than allocated each time. No expansion starts while another runs.
  thread_local std::vector<Provenance::Chain> chains;
  thread_local std::vector<Expansion::Piece> pieces;
  thread_local std::string nameText, lastName;
  bool expanded = true;
  const MacroNode* lastMacro = nullptr;
  bool looked = false;
  Provenance provenance(chains);
  Expansion expansion(text, result, pieces);
  while (expansion.NextReference()) {
    if (!expansion.FindClose(nameText)) {
      if (!quiet) {
        const std::string reference = OpenReference(nameText);
        run.ReportScriptError("Error in macro: missing closing parenthesis\r\n",
                              PlaceOfReference(run, expansion.ReferenceOpen(), reference),
                              "macro reference '" + reference + "' has no closing parenthesis");
      }
      expanded = false;
      break;
    }
    // The table does not change while a text expands: a name used again has the same answer.
    if (!looked || nameText != lastName) {
      lastMacro = run.MacroTable.lookup(nameText);
      lastName = nameText;
      looked = true;
    }
    const MacroNode* macro = lastMacro;
    std::uint32_t chain = expansion.ReferenceChain();
    std::uint32_t context = expansion.Context();
    if (macro != nullptr && provenance.Contains(chain, macro, context)) {
      if (!quiet)
        run.ReportScriptError(
            "Recursive macro: " + nameText + "\r\n",
            PlaceOfReference(run, expansion.ReferenceOpen(), "$(" + nameText + ")"),
            "macro '" + nameText + "' refers to itself");
      expanded = false;
      break;
    }
    if (macro == nullptr || macro->value().empty()) {
      expansion.Replace({}, 0);
    } else {
      expansion.Replace(macro->value(), provenance.Extend(chain, macro, context));
    }
  }
  expansion.Finish();
  return expanded;
}

/// The expansion of `text` into `result` (which `text` must not lie in).
void ExpandText(Run& run, std::string_view text, std::string& result) {
  if (std::optional<std::string_view> value = LoneReferenceValue(run, text)) {
    result.assign(*value);
    return;
  }
  ScanAndExpand(run, text, false, result);
}

/// Whether `text` holds a reference before its first NUL (where the scan of a text stops).
bool HasReference(std::string_view text) {
  // Most lines hold no "$" at all: one scan answers for them.
  if (FindByte(text.data(), text.size(), '$') == nullptr) return false;
  const std::size_t ref = text.find("$(");
  return ref != std::string_view::npos && FindByte(text.data(), ref, 0) == nullptr;
}

}  // namespace

void ExpandMacros(Run& run, TextBuffer& text) {
  if (!HasReference(text.View())) {
    text.MoveToEnd();
    return;
  }
  // The expansion reads the text's own storage: the result is whole before the text changes.
  // It is kept between lines, as the scan's storage is.
  thread_local std::string result;
  ExpandText(run, text.View(), result);
  text.MoveToStart();
  text.DeleteChars(text.Length());
  text.InsertString(result);
  text.MoveToEnd();
}

void ExpandMacros(Run& run, std::string& text) {
  if (!HasReference(text)) return;
  std::string result;
  ExpandText(run, text, result);
  text = std::move(result);
}

std::string_view ExpandedView(Run& run, std::string_view text, std::string& storage) {
  if (std::optional<std::string_view> value = LoneReferenceValue(run, text)) return *value;
  ScanAndExpand(run, text, false, storage);
  return storage;
}

std::optional<std::string_view> QuietlyExpandedView(Run& run, std::string_view text,
                                                    std::string& storage) {
  if (!HasReference(text)) return text;
  if (std::optional<std::string_view> value = LoneReferenceValue(run, text)) return *value;
  if (!ScanAndExpand(run, text, true, storage)) return std::nullopt;
  return storage;
}

std::string ExpandedText(Run& run, std::string_view text) {
  std::string result;
  ExpandText(run, text, result);
  return result;
}

}  // namespace vexor
