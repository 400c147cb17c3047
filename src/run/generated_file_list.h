#pragma once

#include <string>
#include <vector>

#include "support/host.h"

namespace vexor {

/// A file the run wrote: its path, resolved when it was written, and whether it stays.
struct GeneratedFile {
  std::string path;
  bool keep = false;
};

/// The files a run generated, in the order they were written. Entries are never merged: a path
/// written twice stands twice, and the file goes when either entry is not kept.
class GeneratedFileList {
 public:
  using const_iterator = std::vector<GeneratedFile>::const_iterator;

  /// Remembers a written file at the end of the list.
  void add(std::string path, bool keep);
  /// Deletes the file of every entry that is not kept, first to last, and forgets the entry; a
  /// deletion that fails (a file already gone) is passed over in silence. Kept entries stay.
  void deleteUnkept(Host& system);

  const_iterator begin() const { return files_.begin(); }
  const_iterator end() const { return files_.end(); }

 private:
  std::vector<GeneratedFile> files_;
};

}  // namespace vexor
