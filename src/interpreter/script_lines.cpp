#include "interpreter/script_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "macros/macro_expansion.h"

namespace vexor {

namespace {

/// The ASCII letters and digits.
constexpr CharTable kAlnumTable{[] {
  CharSet set;
  for (unsigned char c = 0; c < 128; ++c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) set.add(c);
  }
  return set;
}()};

constexpr std::size_t kLongestKeyword = 11;

/// Up to 16 bytes of a word, zero after its end, as two integers: a word is compared with a
/// keyword by two integer comparisons instead of a byte comparison of the two.
struct PackedWord {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  constexpr bool operator==(const PackedWord&) const = default;
};

/// `word` (at most 16 letters and digits) lowered and packed, its first byte lowest. Setting bit
/// 5 lowers a letter and leaves a digit as it is.
constexpr PackedWord PackLowered(std::string_view word) {
  PackedWord packed;
  const std::size_t lowCount = std::min<std::size_t>(word.size(), 8);
  for (std::size_t i = word.size(); i > lowCount; --i)
    packed.high = packed.high << 8 | static_cast<unsigned char>(word[i - 1] | 0x20);
  for (std::size_t i = lowCount; i > 0; --i)
    packed.low = packed.low << 8 | static_cast<unsigned char>(word[i - 1] | 0x20);
  return packed;
}
static_assert(kLongestKeyword < 16);

/// The rows whose keywords have one length, with their keywords packed.
struct RowsOfLength {
  std::uint8_t count = 0;
  std::uint8_t rows[4] = {};
  PackedWord keywords[4] = {};
};

/// The rows by keyword length, so that a word is compared only with the few keywords as long
/// (a keyword longer than kLongestKeyword, or a fifth of one length, stops the compilation).
constexpr std::array<RowsOfLength, kLongestKeyword + 1> kRowsByLength = [] {
  std::array<RowsOfLength, kLongestKeyword + 1> table{};
  for (std::size_t i = 0; i < std::size(kDirectives); ++i) {
    const std::string_view keyword = kDirectives[i].keyword;
    RowsOfLength& rows = table[keyword.size()];
    rows.keywords[rows.count] = PackLowered(keyword);
    rows.rows[rows.count++] = static_cast<std::uint8_t>(i);
  }
  return table;
}();

/// Whether every keyword is lower-case letters only, as the comparison below needs.
constexpr bool KeywordsAreLowerCase() {
  for (const Directive& d : kDirectives) {
    for (char c : d.keyword) {
      if (c < 'a' || c > 'z') return false;
    }
  }
  return true;
}
static_assert(KeywordsAreLowerCase());

/// Whether every row has a code of its own. (A row without its handler is the compiler's
/// missing-initializer warning: a handler's address is no constant to test here.)
constexpr bool CodesAreDistinct() {
  for (std::size_t i = 0; i < std::size(kDirectives); ++i) {
    if (kDirectives[i].code == Keyword::kNone) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kDirectives[j].code == kDirectives[i].code) return false;
    }
  }
  return true;
}
static_assert(CodesAreDistinct(), "every directive row needs a code of its own");

/// The row of the keyword equal to the leading run of ASCII letters and digits of `word`.
const Directive* FindDirective(std::string_view word) {
  const std::size_t limit = std::min(word.size(), kLongestKeyword + 1);
  std::size_t n = 0;
  while (n < limit && kAlnumTable[static_cast<unsigned char>(word[n])])
    ++n;
  if (n > kLongestKeyword) return nullptr;
  // The keywords are lower case: the run is lowered, packed, and compared as integers with the
  // keywords of its length.
  const PackedWord packed = PackLowered(word.substr(0, n));
  const RowsOfLength& rows = kRowsByLength[n];
  for (std::uint8_t i = 0; i < rows.count; ++i) {
    if (rows.keywords[i] == packed) return &kDirectives[rows.rows[i]];
  }
  return nullptr;
}

/// The most a line copied whole may hold: the capacity of a cleared buffer, so that its storage
/// grows as the piecewise gathering would grow it.
constexpr std::uint32_t kWholeLineLimit = 4094;

/// The usual line, one that does not continue: `line` becomes it trimmed, copied in one
/// piece, the script's cursor on its line end. False, with nothing changed, for a line that
/// ends with "," or "\" or is longer than kWholeLineLimit.
bool TakeWholeLine(TextBuffer& script, TextBuffer& line) {
  const std::uint32_t start = script.Position();
  const std::uint32_t end = script.LineEnd();
  const char* text = script.View().data();
  std::uint32_t first = start, last = end;
  while (first < last && kBlankTable[static_cast<unsigned char>(text[first])])
    ++first;
  while (last > first && kBlankTable[static_cast<unsigned char>(text[last - 1])])
    --last;
  if (end - start > kWholeLineLimit ||
      (last > first && (text[last - 1] == ',' || text[last - 1] == '\\'))) {
    script.MoveTo(start);
    return false;
  }
  line.ReplaceWithRangeOf(script, first, last);
  return true;
}

}  // namespace

LineKind ClassifyLine(Run& run) {
  TextBuffer& script = run.ScriptText();
  if (script.SkipChars(kBlanks) == kNotFound) return LineKind::kEnd;
  switch (script.PeekChar()) {
    case ';':
      return LineKind::kComment;
    case '[':
      return LineKind::kSection;
    case '#':
      return LineKind::kCall;
    case '@':
      return LineKind::kDependency;
    case '<':
      return LineKind::kDirective;
    default:
      return LineKind::kCommand;
  }
}

const Directive* ReadDirective(Run& run) {
  TextBuffer& script = run.ScriptText();
  const std::uint32_t at = script.Position();
  // The memo's answer is the row's index plus one, 0 for a word that is no keyword.
  if (const ScanMemo::Entry* known = run.Directives.Find(script, at)) {
    script.MoveTo(known->end);
    return known->answer != 0 ? &kDirectives[known->answer - 1] : nullptr;
  }
  // A second "<" of the opening is a delimiter: the word read skips it.
  script.Advance(1);
  // The word is looked at where it stands.
  const std::string_view word = script.ReadWordView();
  const Directive* directive = FindDirective(word);
  const auto answer =
      static_cast<std::uint32_t>(directive != nullptr ? directive - kDirectives + 1 : 0);
  run.Directives.Remember(script, at, script.Position(), answer);
  return directive;
}

Keyword KeywordCode(std::string_view word) {
  const Directive* directive = FindDirective(word);
  return directive != nullptr ? directive->code : Keyword::kNone;
}

bool ExpectColon(Run& run, std::string_view message) {
  TextBuffer& script = run.ScriptText();
  if (script.PeekChar() == ':') return true;
  const std::uint32_t at = script.Position();
  const std::uint32_t keyword = run.WordStartBefore();
  run.ReportScriptError(
      message, at,
      "expected ':' after '" + std::string(script.View().substr(keyword, at - keyword)) + "'");
  return false;
}

bool ExpectClose(Run& run, std::string_view message) {
  TextBuffer& script = run.ScriptText();
  // Where the ">" should stand: after the blanks of the directive's own line.
  const std::uint32_t from = script.Position();
  script.SkipChars(kBlanks);
  if (script.PeekChar() == '>') return true;
  const std::uint32_t expected = run.NextOnLine(from);
  const std::string_view found = run.ScriptWordAt(expected);
  run.ReportScriptError(message, expected,
                        found.empty() ? std::string("expected '>' at the end of the line")
                                      : "expected '>' before '" + std::string(found) + "'");
  return false;
}

void ReadExpandedWord(Run& run, CountedString& name) {
  run.ScriptText().ReadWordInto(&name);
  std::string expanded;
  name.assign(ExpandedView(run, name.view(), expanded));
}

std::optional<std::string> ReadDirectiveFileName(Run& run, std::string_view syntax) {
  TextBuffer& script = run.ScriptText();
  const std::uint32_t keyword = run.WordStartBefore();
  const std::string directive(script.View().substr(keyword, script.Position() - keyword));
  if (!ExpectColon(run, syntax)) return std::nullopt;
  script.Advance(1);
  // The word read would go on past the ">" and the line end to find a name.
  while (script.PeekChar() == ' ' || script.PeekChar() == '\t')
    script.Advance(1);
  const std::uint32_t at = script.Position();
  const char next = script.PeekChar();
  if (next == '>' || next == '\r' || next == '\n' || script.AtEnd()) {
    run.ReportScriptError(syntax, at, "expected a file name after '" + directive + ":'");
    return std::nullopt;
  }
  CountedString name;
  ReadExpandedWord(run, name);
  if (run.ErrorCount != 0) return std::nullopt;
  if (name.view().empty()) {
    run.ReportScriptError(
        syntax, at, "file name '" + std::string(run.ScriptWordAt(at)) + "' expands to nothing");
    return std::nullopt;
  }
  if (!ExpectClose(run, syntax)) return std::nullopt;
  script.NextLine();
  return name.str();
}

void GatherLine(Run& run, TextBuffer& line) {
  TextBuffer& script = run.ScriptText();
  if (TakeWholeLine(script, line)) return;
  line.Clear();
  for (;;) {
    std::uint32_t start = script.Position();
    script.LineEnd();
    script.AppendRangeTo(start, script.Position(), line);
    line.Trim();
    std::uint32_t length = line.Length();
    char last = length > 0 ? line.TextPtr()[length - 1] : 0;
    if (last != ',' && last != '\\') return;
    if (last == '\\') {
      line.MoveBack(1);
      line.DeleteChars(1);
      line.Trim();
    }
    // A continuation on the script's last line has no line to join: the gathering ends.
    if (script.AtEnd() || script.NextLine() == script.Length()) return;
    line.InsertChar(' ');
  }
}

void FetchLine(Run& run, TextBuffer& line) {
  GatherLine(run, line);
  ExpandMacros(run, line);
  run.ScriptText().NextLine();
}

void FetchCommandLine(Run& run) {
  FetchLine(run, run.CommandText);
}

void SkipCommandLine(Run& run) {
  GatherLine(run, run.CommandText);
  run.ScriptText().NextLine();
}

}  // namespace vexor
