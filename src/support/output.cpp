#include "support/output.h"

#include "platform/platform.h"

namespace vexor {

void ConsoleSink::write(std::string_view bytes) {
  platform::WriteStandardOutput(bytes);
}

}  // namespace vexor
