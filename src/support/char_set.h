#pragma once

#include <cstdint>
#include <initializer_list>

namespace vexor {

/// A set of the characters 0-127, bit n for character n. Characters 128-255 belong to no set.
class CharSet {
 public:
  constexpr CharSet() = default;
  constexpr CharSet(std::initializer_list<unsigned char> members) {
    for (unsigned char c : members)
      add(c);
  }
  constexpr void add(unsigned char c) {
    if (c < 128) bits_[c >> 6] |= std::uint64_t{1} << (c & 63);
  }
  constexpr bool contains(unsigned char c) const {
    return c < 128 && (bits_[c >> 6] >> (c & 63) & 1) != 0;
  }
  constexpr bool operator==(const CharSet& other) const {
    return bits_[0] == other.bits_[0] && bits_[1] == other.bits_[1];
  }
  /// One 32-bit quarter of the map (0 holds characters 0-31).
  constexpr std::uint32_t quarter(int q) const {
    return static_cast<std::uint32_t>(bits_[q >> 1] >> ((q & 1) * 32));
  }

 private:
  std::uint64_t bits_[2] = {0, 0};
};

/// Tab, LF, CR and space.
inline constexpr CharSet kBlanks{'\t', '\n', '\r', ' '};
/// LF and CR.
inline constexpr CharSet kLineEnds{'\n', '\r'};
/// The word delimiters every TextBuffer starts with.
inline constexpr CharSet kDefaultDelimiters{0,   '\t', '\n', '\r', ' ', ',', '-',
                                            '/', '<',  '>',  '\\', '_', '|'};

/// The word delimiters of ScriptText and CommandText.
inline constexpr CharSet kScriptDelimiters{0,   '\t', '\n', '\r', ' ', '+',
                                           ',', ':',  '<',  '=',  '>', '|'};

/// A set spread over one entry per byte value: a test is one load, for the scans that meet
/// every character of a script.
class CharTable {
 public:
  constexpr explicit CharTable(const CharSet& set) {
    for (unsigned c = 0; c < 256; ++c)
      member_[c] = set.contains(static_cast<unsigned char>(c));
  }
  constexpr bool operator[](unsigned char c) const { return member_[c]; }

 private:
  bool member_[256] = {};
};

inline constexpr CharTable kBlankTable{kBlanks};
/// CR, LF and NUL: a scan for a line end that the NUL after the text also stops.
inline constexpr CharTable kLineEndOrNulTable{CharSet{'\n', '\r', 0}};
inline constexpr CharTable kDefaultDelimiterTable{kDefaultDelimiters};
inline constexpr CharTable kScriptDelimiterTable{kScriptDelimiters};

}  // namespace vexor
