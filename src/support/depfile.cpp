#include "support/depfile.h"

#include <string>
#include <unordered_set>

#include "support/ascii.h"
#include "support/source_dependencies.h"

namespace vexor {

namespace {

/// Reads make rules left to right. A rule's words up to its colon are targets, the rest of its
/// logical line prerequisites.
class MakeRules {
 public:
  explicit MakeRules(std::string_view text) : text_(text) {}

  DepfilePrerequisites Parse() {
    while (!result_.error && at_ < text_.size())
      Step();
    if (!result_.error && targetSide_ && targets_ > 0) Fail(at_, "missing ':' after the targets");
    return std::move(result_);
  }

 private:
  /// One step: a blank, a continuation, a line end, a comment, or a word.
  void Step() {
    const char c = text_[at_];
    // A CR is passed over as a blank: the LF of a CR LF line end ends the line.
    if (IsBlank(c) || c == '\r') {
      ++at_;
    } else if (c == '\\' && (LineEndAt(at_ + 1) > 0 || at_ + 1 == text_.size())) {
      // A continuation; one at the very end of the file continues into nothing.
      at_ += 1 + LineEndAt(at_ + 1);
    } else if (c == '\n') {
      if (targetSide_ && targets_ > 0) return Fail(at_, "missing ':' after the targets");
      ++at_;
      targetSide_ = true;
      targets_ = 0;
    } else if (c == '#') {
      while (at_ < text_.size() && text_[at_] != '\n')
        ++at_;
    } else if (c == ':' && (at_ + 1 == text_.size() || Ends(text_[at_ + 1]))) {
      Colon(at_++);
    } else {
      Word();
    }
  }

  /// The length of the line end (LF or CR LF) at `i`, 0 when there is none.
  std::size_t LineEndAt(std::size_t i) const {
    if (i < text_.size() && text_[i] == '\n') return 1;
    if (i + 1 < text_.size() && text_[i] == '\r' && text_[i + 1] == '\n') return 2;
    return 0;
  }

  static bool Ends(char c) { return IsBlank(c) || c == '\r' || c == '\n'; }

  /// True when the byte after `i` ends a word (or there is none).
  bool EndsAfter(std::size_t i) const { return i + 1 >= text_.size() || Ends(text_[i + 1]); }

  void Colon(std::size_t where) {
    if (!targetSide_) return Fail(where, "a second ':' in one rule");
    if (targets_ == 0) return Fail(where, "':' without a target");
    targetSide_ = false;
  }

  void Word() {
    std::string word;
    bool colon = false;
    if (text_[at_] == '"' && !Quoted(word)) return;
    while (at_ < text_.size() && !Ends(text_[at_]) && !result_.error) {
      const char c = text_[at_];
      if (c == '\\') {
        if (Backslashes(word, colon)) break;
      } else if (c == '$' && at_ + 1 < text_.size() && text_[at_ + 1] == '$') {
        word += '$';
        at_ += 2;
      } else if (c == ':' && targetSide_ && EndsAfter(at_)) {
        colon = true;
        ++at_;
        break;
      } else if (c == '\0') {
        return Fail(at_, "a NUL byte");
      } else {
        word += c;
        ++at_;
      }
    }
    if (result_.error) return;
    if (word.empty()) {
      // "" names nothing.
    } else if (targetSide_) {
      ++targets_;
    } else if (seen_.insert(word).second) {
      result_.paths.push_back(std::move(word));
    }
    if (colon) Colon(at_ - 1);
  }

  /// A path in double quotes, taken as it stands (backslashes are separators there).
  bool Quoted(std::string& word) {
    const std::size_t open = at_++;
    while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\n')
      word += text_[at_++];
    if (at_ == text_.size() || text_[at_] != '"') {
      Fail(open, "a quoted path without its closing '\"'");
      return false;
    }
    ++at_;
    return true;
  }

  /// A run of backslashes at the cursor, as gcc escapes: before a blank the run is doubled and
  /// one more escapes the blank; "\#" and "\:" escape one character; a backslash before a line
  /// end continues the line; any other backslash is a path separator and stays. True when the
  /// word ends here (`colon` set when the rule's colon ended it).
  bool Backslashes(std::string& word, bool& colon) {
    std::size_t n = 0;
    while (at_ + n < text_.size() && text_[at_ + n] == '\\')
      ++n;
    const std::size_t after = at_ + n;
    const char c = after < text_.size() ? text_[after] : '\0';
    if (after < text_.size() && (c == ' ' || c == '\t')) {
      word.append(n / 2, '\\');
      at_ = after;
      if (n % 2 == 0) return true;
      word += c;
      ++at_;
      return false;
    }
    if (LineEndAt(after) > 0 || after == text_.size()) {
      word.append(n - 1, '\\');
      at_ = after - 1;
      return true;
    }
    if (c == ':' && targetSide_ && EndsAfter(after)) {
      // A directory's trailing backslash before the rule's colon: "C:\out\: ..." is no escape.
      word.append(n, '\\');
      at_ = after + 1;
      colon = true;
      return true;
    }
    const bool escapes = after < text_.size() && (c == '#' || c == ':');
    word.append(escapes ? n - 1 : n, '\\');
    at_ = after;
    if (escapes) word += text_[at_++];
    return false;
  }

  void Fail(std::size_t offset, const char* message) {
    result_.error = DepfileErrorAt(text_, offset, message);
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool targetSide_ = true;
  std::size_t targets_ = 0;
  std::unordered_set<std::string> seen_;
  DepfilePrerequisites result_;
};

}  // namespace

DepfilePrerequisites ParseMakeDepfile(std::string_view text) {
  return MakeRules(text).Parse();
}

DepfilePrerequisites ReadDepfile(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '{') return ParseSourceDependencies(text);
  return ParseMakeDepfile(text);
}

DepfileError DepfileErrorAt(std::string_view text, std::size_t offset, std::string message) {
  DepfileError error;
  error.line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++error.line;
      lineStart = i + 1;
    }
  }
  error.column = static_cast<std::uint32_t>(offset - lineStart + 1);
  error.message = std::move(message);
  return error;
}

}  // namespace vexor
