#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/platform.h"

namespace vexor {

/// A fixed number of T, every byte zero at first, in memory from platform::AllocateTable: the
/// slots of an open-addressing table. All-zero bytes must be T's empty value.
template <typename T>
class TableArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  TableArray() = default;
  /// Throws std::bad_alloc when the memory is not there.
  explicit TableArray(std::size_t size)
      : slots_(static_cast<T*>(platform::AllocateTable(size * sizeof(T)))), size_(size) {
    if (slots_ == nullptr) throw std::bad_alloc();
  }
  TableArray(TableArray&& other) noexcept
      : slots_(std::exchange(other.slots_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  TableArray& operator=(TableArray&& other) noexcept {
    TableArray gone(std::move(*this));
    slots_ = std::exchange(other.slots_, nullptr);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  ~TableArray() {
    if (slots_ != nullptr) platform::FreeTable(slots_, size_ * sizeof(T));
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return slots_[i]; }
  const T& operator[](std::size_t i) const { return slots_[i]; }
  const T* begin() const { return slots_; }
  const T* end() const { return slots_ + size_; }

 private:
  T* slots_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace vexor
