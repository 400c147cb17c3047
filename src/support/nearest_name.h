#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vexor {

/// The edit distance of `a` and `b`: insertions, deletions, replacements and swaps of two
/// neighbouring bytes, each one step; letters compared as they are, or without case when
/// `foldCase`.
std::size_t EditDistance(std::string_view a, std::string_view b, bool foldCase = false);

/// The name of `names` nearest to `word`, for a "did you mean" hint: the first at the least
/// distance, when that is at most a third of the word (at least 1) and less than half its
/// length (no other option is hinted for "-x"); with `foldCase`, a name that differs in case
/// alone is nearest of all. Empty when none is near enough, or when `word` itself is among them.
std::string_view NearestName(std::string_view word, std::span<const std::string_view> names,
                             bool foldCase = false);
std::string_view NearestName(std::string_view word, std::span<const std::string> names,
                             bool foldCase = false);

/// "; did you mean 'NAME'?" for NearestName's answer; empty when it has none.
std::string DidYouMean(std::string_view nearest);

}  // namespace vexor
