/*
 * Decides from a command line's text alone whether it compiles exactly one source file.
 * RecogniseCompile cuts the line at the first shell operator, splits the rest into words, steps
 * over assignments and one launcher, and then demands a compiler driver, a compile switch and a
 * single source word. The helpers keep no state, and a failed check ends in nullopt.
 */
#include "support/compile_command.h"

#include <vector>

#include "support/ascii.h"

namespace vexor {

namespace {

constexpr std::string_view kCompilerNames[] = {"cc",    "gcc",     "g++", "c++",
                                               "clang", "clang++", "cl",  "clang-cl"};
constexpr std::string_view kLaunchers[] = {"ccache", "sccache", "distcc", "icecc"};
constexpr std::string_view kSourceEndings[] = {".c", ".cc", ".cpp", ".cxx", ".c++", ".m", ".mm"};

/// Where the command the shell runs first ends: the first "|", "&&", ";", "<" or ">" outside
/// quotes, with the digits of a redirection such as "2>" before it.
std::size_t CommandEnd(std::string_view line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '|' || c == ';' || c == '<' || c == '>' ||
               (c == '&' && i + 1 < line.size() && line[i + 1] == '&')) {
      // In "gcc -c a.c 2>log" the ">" is at index 12 and `end` steps back to 11, where the "2"
      // follows a blank, so the command stops before it.
      std::size_t end = i;
      while (end > 0 && DigitValue(line[end - 1], false) >= 0)
        --end;
      // Digits that start a word are a redirected descriptor; inside a word they are the word's.
      return (end == 0 || IsBlank(line[end - 1])) ? end : i;
    }
  }
  return line.size();
}

/// The words of `line`: blanks separate them, quotes group and are removed.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i]))
      ++i;
    if (i == line.size()) break;
    std::string word;
    char quote = 0;
    // Quotes may open inside a word: -I"a b" gives the one word -Ia b. A backslash is an ordinary
    // character, so Windows paths survive.
    for (; i < line.size() && (quote != 0 || !IsBlank(line[i])); ++i) {
      char c = line[i];
      if (quote == 0 && (c == '"' || c == '\'')) {
        quote = c;
      } else if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool EndsWith(std::string_view text, std::string_view end) {
  // The size test comes first because the subtraction would wrap round for a text shorter than
  // `end`.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

/// NAME=value, as the shell reads an assignment before a command.
bool IsAssignment(std::string_view word) {
  std::size_t equals = word.find('=');
  if (equals == 0 || equals == std::string_view::npos) return false;
  for (std::size_t i = 0; i < equals; ++i) {
    char c = word[i];
    bool letter = (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z') || c == '_';
    // A digit may stand anywhere but first: A1=x is an assignment, 1A=x is not.
    if (!letter && !(i > 0 && DigitValue(c, false) >= 0)) return false;
  }
  return true;
}

/// The program's name without its folder, ".exe" and a "-NN" or "-NN.N" version.
std::string_view BaseName(std::string_view program) {
  std::size_t slash = program.find_last_of("/\\");
  if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
  // The suffix goes before the version is looked for: "gcc-13.exe" becomes "gcc-13", then "gcc".
  if (program.size() > 4 && EqualsNoCase(program.substr(program.size() - 4), ".exe"))
    program.remove_suffix(4);
  std::size_t dash = program.find_last_of('-');
  if (dash != std::string_view::npos && dash + 1 < program.size() &&
      program.find_first_not_of("0123456789.", dash + 1) == std::string_view::npos &&
      DigitValue(program[dash + 1], false) >= 0)
    program.remove_suffix(program.size() - dash);
  return program;
}

bool IsCompilerDriver(std::string_view program) {
  std::string_view name = BaseName(program);
  for (std::string_view compiler : kCompilerNames) {
    if (name == compiler) return true;
    // The character before the name must be "-", so "mingw32-gcc" matches and "xgcc" does not.
    if (name.size() > compiler.size() && name[name.size() - compiler.size() - 1] == '-' &&
        EndsWith(name, compiler))
      return true;
  }
  return false;
}

bool IsLauncher(std::string_view program) {
  std::string_view name = BaseName(program);
  for (std::string_view launcher : kLaunchers) {
    if (name == launcher) return true;
  }
  return false;
}

bool IsSource(std::string_view word) {
  // A leading "/" does not rule a word out, since an absolute path begins so.
  if (word.empty() || word[0] == '-') return false;
  for (std::string_view ending : kSourceEndings) {
    if (word.size() > ending.size() && EndsWith(word, ending)) return true;
  }
  return false;
}

}  // namespace

std::optional<CompileCommand> RecogniseCompile(std::string_view line) {
  std::string_view command = TrimChars(line.substr(0, CommandEnd(line)), kWhitespace);
  std::vector<std::string> words = SplitWords(command);
  std::size_t first = 0;
  while (first < words.size() && IsAssignment(words[first]))
    ++first;
  if (first < words.size() && IsLauncher(words[first])) ++first;
  // The bounds test must come first: an empty line or one of assignments alone leaves no word to
  // look at.
  if (first == words.size() || !IsCompilerDriver(words[first])) return std::nullopt;
  bool compiles = false;
  const std::string* source = nullptr;
  for (std::size_t i = first + 1; i < words.size(); ++i) {
    if (words[i] == "-c" || words[i] == "/c") compiles = true;
    if (IsSource(words[i])) {
      // A second source word refuses the line, even when it repeats the first.
      if (source != nullptr) return std::nullopt;
      source = &words[i];
    }
  }
  if (!compiles || source == nullptr) return std::nullopt;
  // The command keeps its quotes, assignments and launcher; only the file's word has lost its
  // quotes.
  return CompileCommand{std::string(command), *source};
}

}  // namespace vexor
