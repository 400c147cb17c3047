#include "macros/macro_declarations.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macros/macro_expansion.h"
#include "support/ascii.h"
#include "support/char_set.h"

namespace vexor {

namespace {

constexpr std::string_view kExpectingAssignment =
    "expecting '=' or '+=' after macro declaration\r\n";
constexpr std::string_view kDirectiveSyntax = "Syntax:  macro: macro [+]= expression \r\n";

/// How a declaration gives its macro the value: "=", "+=" or "?=".
enum class Assignment { kSet, kAppend, kIfUndefined };

/// Reads the assignment after the name `name` just read, the cursor right after it: an
/// optional "+" or "?" before the "=", after blanks or as the name's own last character (the
/// script's words end at "+" but not at "?", so "CC?=gcc" reads the name "CC?"; the "?" is then
/// taken off `name`). The cursor must then stand on "=", else the error is reported and the
/// answer is empty.
std::optional<Assignment> ReadAssignment(Run& run, std::string_view& name) {
  TextBuffer& script = run.ScriptText();
  if (name.size() > 1 && name.back() == '?' && script.PeekChar() == '=') {
    name.remove_suffix(1);
    return Assignment::kIfUndefined;
  }
  const std::uint32_t after = script.Position();
  script.SkipChars(kBlanks);
  Assignment assignment = Assignment::kSet;
  if (script.PeekChar() == '+' || script.PeekChar() == '?') {
    assignment = script.PeekChar() == '+' ? Assignment::kAppend : Assignment::kIfUndefined;
    script.Advance(1);
  }
  if (script.PeekChar() != '=') {
    // Placed where the "=" should stand, on the declaration's own line.
    const std::uint32_t expected = run.NextOnLine(after);
    const std::string_view found = run.ScriptWordAt(expected);
    run.ReportScriptError(kExpectingAssignment, expected,
                          "expected '=', '+=' or '?=' after macro name '" + std::string(name) +
                              "'" + (found.empty() ? "" : ", found '" + std::string(found) + "'"));
    return std::nullopt;
  }
  return assignment;
}

/// Says once that a [MACROS] "=" replaces the value a command-line definition gave `name`:
/// the designed order, and the most common surprise for users of make.
void NoteReplacedDefinition(Run& run, std::string_view name) {
  std::vector<CommandLineDefinition>& given = run.CommandLineDefinitions;
  auto it = std::find_if(given.begin(), given.end(),
                         [name](const CommandLineDefinition& d) { return d.name == name; });
  if (it == given.end()) return;
  const std::uint32_t line = std::max<std::uint32_t>(1, run.ScriptText().LineNumber());
  run.Notice("vexor: " + it->argument + " from the command line is replaced by [MACROS] line " +
             std::to_string(line) + "; use ?= to let the command line win");
  given.erase(it);
}

/// The rest of the physical line at the cursor into `line`, blanks and tabs trimmed off. Answers
/// where the text kept starts in the script.
std::uint32_t ReadLineRest(TextBuffer& script, CountedString& line) {
  const std::uint32_t start = script.Position();
  const std::string_view rest = script.View().substr(start, script.LineEnd() - start);
  script.MoveTo(start);
  const std::string_view kept = TrimChars(rest, kSpaceTab);
  line.assign(kept);
  return start + static_cast<std::uint32_t>(kept.data() - rest.data());
}

/// Moves to the line that continues a value, passing over empty and comment lines; false when
/// the script ends first.
bool MoveToContinuation(TextBuffer& script) {
  script.NextLine();
  script.SkipChars(kBlanks);
  while (script.PeekChar() == ';') {
    script.NextLine();
    script.SkipChars(kBlanks);
  }
  return !script.AtEnd();
}

/// `value` without the blanks (kWhitespace) at both ends, trimmed in place.
void TrimBlanks(std::string& value) {
  const std::string_view kept = TrimChars(value, kWhitespace);
  const auto first = static_cast<std::size_t>(kept.data() - value.data());
  value.resize(first + kept.size());
  value.erase(0, first);
}

/// A value this long that goes on is given room for all it can still grow by.
constexpr std::size_t kLongValue = 64 * 1024;

/// Gives a long `value` that continues after the cursor room for the rest of the script, which
/// bounds what it can still take (a joined line adds at most its own length). Grown by
/// doubling, a value of many lines would be copied again at every step into memory touched for
/// the first time; the room reserved is touched only as it is written.
void ReserveForLongValue(const TextBuffer& script, std::string& value) {
  if (value.size() < kLongValue) return;
  const std::size_t bound = value.size() + (script.Length() - script.Position()) + 1;
  if (value.capacity() < bound) value.reserve(bound);
}

/// Builds one [MACROS] value from `line` (already holding the first line's value part) and the
/// lines that continue it; the cursor ends on the value's last line.
void ReadSectionValue(TextBuffer& script, CountedString& line, std::string& value) {
  for (;;) {
    std::string_view part = line.view();
    if (std::size_t comment = part.find(';'); comment != std::string_view::npos) {
      part = part.substr(0, comment);
    }
    value += part;
    const char last = value.empty() ? '\0' : value.back();
    if (last == '\\') {
      value.pop_back();
      TrimBlanks(value);
      value += ' ';
    } else if (last != ',') {
      return;
    }
    ReserveForLongValue(script, value);
    if (!MoveToContinuation(script)) {
      // Continued on the script's last line: the value ends here, without the blank that would
      // have separated it from the next line.
      if (last == '\\') TrimBlanks(value);
      return;
    }
    ReadLineRest(script, line);
  }
}

/// How many lines of `text` before the section's end (a line whose first character after
/// blanks is "[") may start a declaration: those whose first such character is no ";". A
/// value continued over lines is counted once a line; the count only sizes the macro index.
std::size_t DeclarationLines(std::string_view text) {
  std::size_t lines = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  for (;;) {
    while (at != end && kBlankTable[static_cast<unsigned char>(*at)])
      ++at;
    if (at == end || *at == '[') return lines;
    if (*at != ';') ++lines;
    at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (at == nullptr) return lines;
  }
}

/// The name of the declaration on the line at the cursor, as far as it can be told without
/// reading it: after blanks, the characters up to a script delimiter.
std::string_view NextName(const TextBuffer& script) {
  const std::string_view rest = script.View().substr(script.Position());
  std::size_t start = 0;
  while (start < rest.size() && kBlankTable[static_cast<unsigned char>(rest[start])])
    ++start;
  std::size_t end = start;
  while (end < rest.size() && !kScriptDelimiterTable[static_cast<unsigned char>(rest[end])])
    ++end;
  return rest.substr(start, end - start);
}

}  // namespace

void ApplyMacroSection(Run& run) {
  TextBuffer& script = run.ScriptText();
  CountedString line;
  // One string for every value of the section, emptied for each: its storage is kept.
  std::string value;
  // Sized at once, the index is faulted in once and never moved.
  run.MacroTable.reserve(DeclarationLines(script.View().substr(script.Position())));
  for (;;) {
    if (script.SkipChars(kBlanks) == kNotFound) return;
    std::uint32_t c = script.PeekChar();
    if (c == '[') return;
    if (c == ';') {
      script.NextLine();
      continue;
    }
    // The name, and the value where it stands in the script unchanged, are stored where they
    // lie: the script is not edited during the run, so a macro holds no copy of its line.
    std::string_view macro = script.ReadWordView();
    const std::optional<Assignment> assignment = ReadAssignment(run, macro);
    if (!assignment) return;
    const std::uint64_t hash = run.MacroTable.prefetch(macro);
    // A "?=" of a macro already defined reads its value's lines and stores nothing.
    const bool stores =
        *assignment != Assignment::kIfUndefined || run.MacroTable.lookup(macro) == nullptr;
    if (stores && *assignment == Assignment::kSet && !run.CommandLineDefinitions.empty())
      NoteReplacedDefinition(run, macro);
    script.Advance(1);
    const std::uint32_t valueStart = ReadLineRest(script, line);
    if (line.empty()) {
      // The cursor stays on this line; the next pass skips its line end.
      if (stores) run.MacroTable.undefine(macro);
      continue;
    }
    value.clear();
    ReadSectionValue(script, line, value);
    script.NextLine();
    // The next declaration's slot in the index is fetched before this one is stored: in a
    // table larger than the caches the wait for it then overlaps a whole declaration's work.
    run.MacroTable.prefetch(NextName(script));
    if (!stores) continue;
    ExpandMacros(run, value);
    if (run.ErrorCount != 0) return;
    const std::string_view inScript = script.View().substr(valueStart, value.size());
    const bool inPlace = inScript == value;
    run.MacroTable.declare(macro, hash, inPlace ? inScript : std::string_view(value),
                           *assignment == Assignment::kAppend, inPlace);
  }
}

void MacroDirective(Run& run) {
  TextBuffer& script = run.ScriptText();
  // The keyword ends at the ":" at the cursor.
  const std::uint32_t keyword = run.WordStartBefore();
  script.Advance(1);
  // The name is used where it stands in the script, which nothing edits during the directive.
  std::string_view name = script.ReadWordView();
  const std::optional<Assignment> assignment = ReadAssignment(run, name);
  if (!assignment) return;
  std::uint32_t equals = script.Position();
  std::uint32_t close = script.Find(">");
  if (close == kNotFound) {
    // The failed search left the cursor at the end: the report names the script's last line.
    run.ReportScriptError(kDirectiveSyntax, keyword, "'macro' without its closing '>'");
    return;
  }
  // The expression stops one character short of the ">": in "name = value >>" that drops the
  // blank before ">>", in "name = value>>" the value's own last character. It is read where it
  // stands in the script, which nothing edits until the value is stored.
  std::string_view text = script.View();
  std::string_view expression =
      close - 1 > equals ? text.substr(equals + 1, close - 1 - (equals + 1)) : std::string_view{};
  std::string_view trimmed = TrimChars(expression, kSpaceTab);
  if (*assignment == Assignment::kIfUndefined && run.MacroTable.lookup(name) != nullptr) {
    // Defined already, even as empty: the expression is not expanded.
  } else if (trimmed.empty()) {
    run.MacroTable.undefine(name);
  } else {
    // The value may be another macro's own: the table takes it before that macro changes.
    std::string storage;
    const std::string_view value = ExpandedView(run, trimmed, storage);
    if (run.ErrorCount != 0) return;
    run.MacroTable.setString(name, value, *assignment == Assignment::kAppend);
  }
  script.NextLine();
}

}  // namespace vexor
