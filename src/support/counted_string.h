#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexor {

/// A text that grows as needed, as long as memory lasts; the characters are kept
/// zero-terminated (c_str()).
class CountedString {
 public:
  /// Replaces the text.
  void assign(std::string_view text) { text_.assign(text); }
  /// Appends `text`.
  void append(std::string_view text) { text_.append(text); }
  void clear() { text_.clear(); }

  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  const char* c_str() const { return text_.c_str(); }
  std::string_view view() const { return text_; }
  const std::string& str() const { return text_; }
  char operator[](std::size_t i) const { return text_[i]; }

  /// Drops everything from `length` on (no-op when shorter).
  void truncate(std::size_t length) {
    if (length < text_.size()) text_.resize(length);
  }

 private:
  std::string text_;
};

}  // namespace vexor
