/*
 * Collects the written paths not marked keep, then has the host delete them in one pass.
 */
#include "run/generated_file_list.h"

#include <utility>

namespace vexor {

void GeneratedFileList::add(std::string path, bool keep) {
  if (!keep) files_.push_back(std::move(path));
}

void GeneratedFileList::deleteUnkept(Host& system) {
  for (const std::string& path : files_)
    system.DeleteFile(path);
  // Cleared so that a second call deletes only paths added since.
  files_.clear();
}

}  // namespace vexor
