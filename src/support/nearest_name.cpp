/*
 * Scores a word against candidate names with a rolling edit distance table and words the winner as
 * a hint. Both NearestName overloads share one template, whose result points into the caller's
 * names, and DidYouMean turns an empty result into no text.
 */
#include "support/nearest_name.h"

#include <algorithm>
#include <vector>

#include "support/ascii.h"

namespace vexor {

std::size_t EditDistance(std::string_view a, std::string_view b, bool foldCase) {
  auto same = [foldCase](char x, char y) {
    return foldCase ? LowerAscii(x) == LowerAscii(y) : x == y;
  };
  // Three rows of the distance table: the one before the previous is what a swap looks back at.
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> before(width), previous(width), row(width);
  for (std::size_t j = 0; j < width; ++j)
    previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j < width; ++j) {
      const std::size_t cost = same(a[i - 1], b[j - 1]) ? 0 : 1;
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost});
      // For "ab" against "ba" the last cell takes the 0 two rows up and two columns back, plus 1,
      // where the other steps give 2.
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    // The finished row becomes `previous`, and the oldest becomes the next row to overwrite.
    std::swap(before, previous);
    std::swap(previous, row);
  }
  return previous[b.size()];
}

namespace {

template <typename Name>
std::string_view Nearest(std::string_view word, std::span<const Name> names, bool foldCase) {
  const std::size_t most = std::max<std::size_t>(1, word.size() / 3);
  std::string_view nearest;
  std::size_t best = most + 1;
  for (const Name& name : names) {
    if (word == name) return {};
    const std::size_t distance = EditDistance(word, name, foldCase);
    // The strict comparison keeps the earlier name on a tie. "fi" is one step from "if", but 2 * 1
    // is not less than 2, so it gives no hint.
    if (distance < best && (distance == 0 || 2 * distance < word.size())) {
      best = distance;
      nearest = name;
    }
  }
  return nearest;
}

}  // namespace

std::string_view NearestName(std::string_view word, std::span<const std::string_view> names,
                             bool foldCase) {
  return Nearest(word, names, foldCase);
}

std::string_view NearestName(std::string_view word, std::span<const std::string> names,
                             bool foldCase) {
  return Nearest(word, names, foldCase);
}

std::string DidYouMean(std::string_view nearest) {
  if (nearest.empty()) return {};
  return "; did you mean '" + std::string(nearest) + "'?";
}

}  // namespace vexor
