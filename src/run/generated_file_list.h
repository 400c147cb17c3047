#pragma once

#include <string>
#include <vector>

#include "support/host.h"

namespace vexor {

/// The files a run generated that are to be deleted, by their paths resolved when they were
/// written, in that order. A kept file needs no entry: it is deleted only when another writing
/// of its path was not kept, and that one has its entry. Entries are never merged: a path
/// written twice without keep stands twice.
class GeneratedFileList {
 public:
  using const_iterator = std::vector<std::string>::const_iterator;

  /// Remembers a written file at the end of the list, unless it is kept.
  void add(std::string path, bool keep);
  /// Deletes the file of every entry, first to last, and forgets the entries; a deletion that
  /// fails (a file already gone) is passed over in silence.
  void deleteUnkept(Host& system);

  const_iterator begin() const { return files_.begin(); }
  const_iterator end() const { return files_.end(); }

 private:
  std::vector<std::string> files_;
};

}  // namespace vexor
