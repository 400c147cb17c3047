#include "run/generated_file_list.h"

#include <cstddef>
#include <utility>

namespace vexor {

void GeneratedFileList::add(std::string path, bool keep) {
  files_.push_back({std::move(path), keep});
}

void GeneratedFileList::deleteUnkept(Host& system) {
  // One pass: the kept entries close up in place, in their order.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (!files_[i].keep) {
      system.DeleteFile(files_[i].path);
      continue;
    }
    if (kept != i) files_[kept] = std::move(files_[i]);
    ++kept;
  }
  files_.resize(kept);
}

}  // namespace vexor
