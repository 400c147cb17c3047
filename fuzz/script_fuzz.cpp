// Runs arbitrary bytes as a script through the program's own start-up, target BUILD, with a
// fake host that records command lines and answers file questions from memory, its timeline
// written as a trace and a timings page at its end; then asks the same script for its targets
// and for its compilation database.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/run_driver.h"
#include "kit/fake_host.h"
#include "run/run.h"
#include "support/fatal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexor;
  // The run, then the two questions that walk the same script: its targets and its compiles.
  const std::vector<std::string> argumentLists[] = {
      {"script.vxr", "--trace:trace.json", "--timings:timings.html"},
      {"script.vxr", "--targets"},
      {"script.vxr", "--compdb"}};
  for (const std::vector<std::string>& arguments : argumentLists) {
    CaptureSink out;
    kit::FakeHost host;
    host.Put("a.c", "");
    host.Put("app", "");
    host.directories.insert("/work/sub");
    host.environment["COMSPEC"] = "sh";
    try {
      Run run(out, host);
      // A script may double a macro per call level; a shallow limit keeps each input quick.
      run.MaxCallDepth = 8;
      host.Put("script.vxr", std::string(reinterpret_cast<const char*>(data), size));
      RunProgram(run, arguments);
    } catch (const FatalError&) {
      // Fatal errors are a defined outcome (a script that cannot be read, memory exhausted).
    }
  }
  return 0;
}
