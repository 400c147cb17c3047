#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/command_words.h"

namespace vexor {

/// The first `c` of the `n` characters at `p`, or null. A short span is looked at in place:
/// for a few characters the library's search costs more in its call than in its scan.
inline const char* FindByte(const char* p, std::size_t n, char c) {
  if (n > 16) return static_cast<const char*>(std::memchr(p, c, n));
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == c) return p + i;
  }
  return nullptr;
}

/// `c` with an ASCII upper-case letter made lower case; every other byte unchanged.
constexpr char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

/// Whether `a` and `b` hold the same bytes, ASCII letters compared without case.
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

/// The value of `c` as a decimal digit, or as a hexadecimal one (either case) when `hex`; -1
/// when it is none.
constexpr int DigitValue(unsigned char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/// Blanks and tabs, the characters most trims remove.
inline constexpr std::string_view kSpaceTab = " \t";

/// Whether `c` is one of kSpaceTab: a blank or a tab, which separate words on a line (the
/// platform layer's test, which it reads command lines with).
using platform::IsBlank;
/// Blanks, tabs, CR and LF.
inline constexpr std::string_view kWhitespace = " \t\r\n";

/// `text` without the characters of `chars` at its ends.
constexpr std::string_view TrimChars(std::string_view text, std::string_view chars) {
  // A loop over the few characters of `chars`, where the library's search calls memchr for
  // every character of `text`.
  auto in = [chars](char c) {
    for (char m : chars) {
      if (m == c) return true;
    }
    return false;
  };
  std::size_t first = 0, last = text.size();
  while (first < last && in(text[first]))
    ++first;
  while (last > first && in(text[last - 1]))
    --last;
  return text.substr(first, last - first);
}

}  // namespace vexor
