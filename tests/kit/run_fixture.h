#pragma once

// A run in process: captured output, in-memory files and processes, and a script given as text.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/fake_host.h"
#include "run/run.h"
#include "support/output.h"
#include "support/section_file.h"

namespace kit {

struct RunFixture {
  RunFixture() : run(out, host) {}
  /// A run whose output goes to `sink` instead of `out`.
  explicit RunFixture(vexor::OutputSink& sink) : run(sink, host) {}

  /// Installs `script` as the run's loaded script (cursor at its start), loaded as the driver
  /// loads one; returns its text.
  vexor::TextBuffer& LoadScript(std::string_view script);

  /// Runs `script` from its start as a target body (vexor::RunLines) with the shell prefix
  /// "sh /c " and `flags`.
  void RunBody(std::string_view script, vexor::RunFlags flags = {});

  /// The whole program (vexor::RunProgram) on `script`, saved as the default script "vexor" in
  /// the current directory, with `arguments`; returns the exit status.
  std::uint32_t RunProgram(std::string_view script, const std::vector<std::string>& arguments = {});

  vexor::CaptureSink out;
  FakeHost host;
  vexor::Run run;
};

}  // namespace kit
