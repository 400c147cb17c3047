#include "run/file_status_cache.h"

namespace vexor {

std::optional<std::uint64_t> FileStatusCache::FileTime(std::string_view path) {
  auto found = answers_.find(path);
  if (found != answers_.end()) return found->second;
  std::string key(path);
  std::optional<std::uint64_t> answer = host_.FileTime(key);
  answers_.emplace(std::move(key), answer);
  return answer;
}

}  // namespace vexor
