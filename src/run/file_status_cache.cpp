#include "run/file_status_cache.h"

namespace vexor {

std::optional<std::uint64_t> FileStatusCache::FileTime(std::string_view path) {
  if (last_ != nullptr && last_->first == path) return last_->second;
  auto found = answers_.find(path);
  if (found == answers_.end()) {
    std::string key(path);
    std::optional<std::uint64_t> answer = host_.FileTime(key);
    found = answers_.emplace(std::move(key), answer).first;
  }
  last_ = &*found;
  return found->second;
}

}  // namespace vexor
