#include "driver/target_list.h"

#include <algorithm>
#include <optional>
#include <set>

#include "interpreter/script_lines.h"
#include "support/ascii.h"
#include "support/text_buffer.h"

namespace vexor {

namespace {

/// Where the line that starts at `at` ends: its CR or LF, or the end of the text.
std::size_t LineEndAt(std::string_view text, std::size_t at) {
  std::size_t end = text.find_first_of("\r\n", at);
  return end == std::string_view::npos ? text.size() : end;
}

/// The start of the line after the line end at `end` (CR LF, LF or a lone CR).
std::size_t NextLineAt(std::string_view text, std::size_t end) {
  if (end >= text.size()) return end;
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
  return end + 1;
}

bool StartsNoCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && EqualsNoCase(text.substr(0, start.size()), start);
}

std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from) {
  for (std::size_t at = from; at + what.size() <= text.size(); ++at) {
    if (EqualsNoCase(text.substr(at, what.size()), what)) return at;
  }
  return std::string_view::npos;
}

/// Where the block that opens the body at `body` ends, as the section reader finds its closing
/// tag: the start of the line after that tag's line, the end of the text when it has none.
/// npos when the body is no block.
std::size_t BlockEnd(std::string_view script, std::size_t body) {
  std::size_t close = std::string_view::npos;
  if (StartsNoCase(script.substr(body), "<text>")) {
    // The content starts on the next line; the closing tag is searched from there.
    close = FindNoCase(script, "</text>", NextLineAt(script, LineEndAt(script, body)));
  } else if (StartsNoCase(script.substr(body), "<bin>")) {
    close = FindNoCase(script, "</bin>", body + 5);
  } else {
    return std::string_view::npos;
  }
  if (close == std::string_view::npos) return script.size();
  return NextLineAt(script, LineEndAt(script, close));
}

/// The section a createfile directive on `line` names, read as the directive reads it.
std::optional<std::string> CreateFileName(std::string_view line) {
  std::size_t open = line.find_first_not_of(kSpaceTab);
  if (open == std::string_view::npos || line[open] != '<') return std::nullopt;
  TextBuffer text;
  text.InsertString(line.substr(open + 1));
  text.SetDelimiters(kScriptDelimiters);
  text.MoveToStart();
  std::optional<std::string> keyword = text.ReadWord();
  if (!keyword || KeywordCode(*keyword) != Keyword::kCreateFile || text.PeekChar() != ':')
    return std::nullopt;
  text.Advance(1);
  return text.ReadWord();
}

}  // namespace

std::vector<std::string> TargetNames(std::string_view script) {
  std::vector<std::string> labels;
  std::set<std::string, std::less<>> generated;
  std::size_t at = 0;
  while (at < script.size()) {
    const std::size_t end = LineEndAt(script, at);
    const std::string_view line = script.substr(at, end - at);
    at = NextLineAt(script, end);
    const std::size_t close = line.find(']');
    if (!line.empty() && line[0] == '[' && close != std::string_view::npos && close > 1) {
      std::string name(line.substr(1, close - 1));
      if (name == "MACROS") continue;
      if (std::size_t block = BlockEnd(script, at); block != std::string_view::npos) {
        at = block;
      } else if (std::find(labels.begin(), labels.end(), name) == labels.end()) {
        labels.push_back(std::move(name));
      }
    } else if (std::optional<std::string> name = CreateFileName(line)) {
      if (name->find("$(") == std::string::npos) generated.insert(std::move(*name));
    }
  }
  std::erase_if(labels, [&](const std::string& name) { return generated.contains(name); });
  return labels;
}

}  // namespace vexor
