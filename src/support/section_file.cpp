#include "support/section_file.h"

namespace vexor {

SectionFile::SectionFile(const std::string& path) {
  text.CreateFromFile(path);
}

SectionFile::SectionFile() = default;

void SectionFile::Destroy() {
  text.Destroy();
}

}  // namespace vexor
