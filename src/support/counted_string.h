#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/fatal.h"

namespace vexor {

/// Fails as storing `size` characters in a CountedString of `capacity` fails: the fatal
/// "String Overflow" when they do not fit.
inline void CheckCapacity(std::size_t size, std::size_t capacity) {
  if (size > capacity) Fatal("String Overflow");
}

/// A text of fixed capacity: storing more than `capacity` characters is the fatal
/// "String Overflow". The characters are kept zero-terminated (c_str()).
class CountedString {
 public:
  explicit CountedString(std::size_t capacity) : capacity_(capacity) {}

  /// Replaces the text; fatal when `text` does not fit.
  void assign(std::string_view text) {
    check(text.size());
    text_.assign(text);
  }
  /// Appends `text`; fatal when the result does not fit.
  void append(std::string_view text) {
    check(text_.size() + text.size());
    text_.append(text);
  }
  void clear() { text_.clear(); }

  std::size_t capacity() const { return capacity_; }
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
  void check(std::size_t size) const { CheckCapacity(size, capacity_); }

  std::size_t capacity_;
  std::string text_;
};

}  // namespace vexor
