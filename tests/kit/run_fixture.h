#pragma once

// A run in process: captured output, in-memory files and processes, and a script given as text.

#include <memory>
#include <string>
#include <string_view>

#include "kit/fake_host.h"
#include "run/run.h"
#include "support/output.h"
#include "support/section_file.h"

namespace kit {

struct RunFixture {
  RunFixture() : run(out, host) {}

  /// Installs `script` as the run's loaded script (cursor at its start) with the script
  /// delimiters, as the driver does before running a target.
  vexor::TextBuffer& LoadScript(std::string_view script);

  vexor::CaptureSink out;
  FakeHost host;
  vexor::Run run;
};

}  // namespace kit
