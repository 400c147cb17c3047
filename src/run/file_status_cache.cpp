#include "run/file_status_cache.h"

#include <cstring>

#include "support/name_hash.h"

namespace vexor {

namespace {

constexpr std::size_t kFirstSlots = 64;

/// A hash of a path eight bytes at a time (a short one byte by byte), with a finishing mix:
/// cheap for the short names a script repeats, and spread enough for linear probing.
std::size_t HashOf(std::string_view path) {
  std::uint64_t hash = 0x9e3779b97f4a7c15u ^ path.size();
  std::size_t i = 0;
  for (; i + 8 <= path.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, path.data() + i, 8);
    hash = (hash ^ word) * 0xbf58476d1ce4e5b9u;
    hash ^= hash >> 29;
  }
  if (i < path.size() && path.size() >= 8) {
    // The last eight bytes, overlapping the words already taken: one load for the tail.
    std::uint64_t word;
    std::memcpy(&word, path.data() + path.size() - 8, 8);
    hash = (hash ^ word) * 0xbf58476d1ce4e5b9u;
  } else {
    for (; i < path.size(); ++i)
      hash = (hash ^ static_cast<unsigned char>(path[i])) * 0x100000001b3u;
  }
  return static_cast<std::size_t>(FinishHash(hash));
}

}  // namespace

std::optional<std::uint64_t> FileStatusCache::FileTime(std::string_view path) {
  if (host_.FileChanges() != changes_) {
    Forget();
    changes_ = host_.FileChanges();
  }
  if (slots_.empty()) slots_.assign(kFirstSlots, 0);
  const std::size_t hash = HashOf(path);
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const Entry& entry = entries_[slots_[slot] - 1];
    if (entry.hash == hash && entry.path == path) return entry.answer;
  }
  std::string key(path);
  std::optional<std::uint64_t> answer = host_.FileTime(key);
  entries_.push_back({std::move(key), hash, slot, answer});
  slots_[slot] = static_cast<std::uint32_t>(entries_.size());
  if (2 * entries_.size() > slots_.size()) Grow();
  return answer;
}

void FileStatusCache::ForgetAll() {
  for (const Entry& entry : entries_)
    slots_[entry.slot] = 0;
  entries_.clear();
}

void FileStatusCache::Grow() {
  slots_.assign(2 * slots_.size(), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t slot = entries_[i].hash & mask;
    while (slots_[slot] != 0)
      slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
    entries_[i].slot = slot;
  }
}

}  // namespace vexor
