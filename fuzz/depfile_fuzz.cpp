// Reads arbitrary bytes as a depfile, in whichever form their first byte chooses. Whatever the
// bytes, the reader answers with a list or an error at a position inside the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "support/depfile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vexor::DepfilePrerequisites read = vexor::ReadDepfile(text);
  if (read.error) {
    std::size_t lines = 1;
    for (char c : text)
      lines += c == '\n';
    Check(read.error->line >= 1 && read.error->line <= lines);
    Check(read.error->column >= 1 && read.error->column <= size + 1);
    Check(!read.error->message.empty());
    return 0;
  }
  // Every prerequisite is a name, once, on one line.
  std::set<std::string> seen;
  for (const std::string& path : read.paths) {
    Check(!path.empty());
    Check(path.find('\n') == std::string::npos);
    Check(seen.insert(path).second);
  }
  return 0;
}
