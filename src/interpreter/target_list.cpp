#include "interpreter/target_list.h"

#include <algorithm>
#include <optional>
#include <set>

#include "interpreter/script_lines.h"
#include "support/ascii.h"
#include "support/text_buffer.h"

namespace vexor {

namespace {

/// The section a createfile directive on `line` names, read as the directive reads it, but
/// within the line.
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

std::vector<std::string> TargetNames(SectionFile& script) {
  TextBuffer& text = script.text;
  std::vector<std::string> labels;
  std::set<std::string, std::less<>> generated;
  text.MoveToStart();
  while (!text.AtEnd()) {
    const std::uint32_t start = text.Position();
    const std::string_view line = text.View().substr(start, text.LineEnd() - start);
    text.NextLine();
    const std::size_t close = line.find(']');
    if (!line.empty() && line[0] == '[' && close != std::string_view::npos && close > 1) {
      std::string name(line.substr(1, close - 1));
      if (name == "MACROS") continue;
      const std::uint32_t next = text.Position();
      // A section whose body is a text or bin block holds file contents, labels included: the
      // reader finds where the block ends, and one without its closing tag holds the rest.
      if (script.LocateSectionAt(start) == kNotFound) break;
      if ((script.flags & (SectionFile::kTextBlock | SectionFile::kBinBlock)) != 0) {
        text.MoveTo(script.closeTagPos);
        text.NextLine();
        continue;
      }
      text.MoveTo(next);
      if (std::find(labels.begin(), labels.end(), name) == labels.end())
        labels.push_back(std::move(name));
    } else if (std::optional<std::string> name = CreateFileName(line)) {
      if (name->find("$(") == std::string::npos) generated.insert(std::move(*name));
    }
  }
  std::erase_if(labels, [&](const std::string& name) { return generated.contains(name); });
  return labels;
}

}  // namespace vexor
