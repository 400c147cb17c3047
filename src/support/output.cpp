#include "support/output.h"

#include "platform/platform.h"
#include "support/fatal.h"

namespace vexor {

void ConsoleSink::write(std::string_view bytes) {
  std::string detail;
  if (!platform::WriteStandardOutput(bytes, detail)) Fatal("File write error", detail);
}

}  // namespace vexor
