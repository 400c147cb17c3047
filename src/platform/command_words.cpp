/*
 * Splits a command line in one left-to-right pass, with the caller's position as the only state
 * carried between words.
 */
#include "platform/command_words.h"

namespace vexor::platform {

std::string NextWord(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && IsBlank(line[pos]))
    ++pos;
  std::string word;
  bool quoted = false;
  for (; pos < line.size() && (quoted || !IsBlank(line[pos])); ++pos) {
    if (line[pos] == '"') {
      quoted = !quoted;
    } else {
      word += line[pos];
    }
  }
  return word;
}

std::vector<std::string> WordsFrom(std::string_view line, std::size_t pos) {
  std::vector<std::string> words;
  for (;;) {
    // Skipped here so that a quoted empty word, which NextWord also returns as "", is not taken
    // for the end.
    while (pos < line.size() && IsBlank(line[pos]))
      ++pos;
    if (pos >= line.size()) return words;
    words.push_back(NextWord(line, pos));
  }
}

}  // namespace vexor::platform
