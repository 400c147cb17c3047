// Runs arbitrary bytes as a script, target BUILD found as the driver finds it, with a fake host
// that records command lines and answers file questions from memory.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/run.h"
#include "driver/run_driver.h"
#include "interpreter/generated_files.h"
#include "kit/fake_host.h"
#include "support/fatal.h"
#include "support/section_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexor;
  CaptureSink out;
  kit::FakeHost host;
  host.Put("a.c", "");
  host.Put("app", "");
  host.directories.insert("/work/sub");
  try {
    Run run(out, host);
    run.ShellPrefix.assign("sh /c ");
    // A script may double a macro per call level; a shallow limit keeps each input quick.
    run.MaxCallDepth = 8;
    run.Script = std::make_unique<SectionFile>();
    TextBuffer& script = run.ScriptText();
    script.InsertChars(reinterpret_cast<const char*>(data), static_cast<std::uint32_t>(size));
    script.MoveToStart();
    script.Find("[BUILD]");
    script.NextLine();
    RunScript(run, script);
    DeleteGeneratedFiles(run);
  } catch (const FatalError&) {
    // Fatal errors are a defined outcome (a text over a capacity, for instance).
  }
  return 0;
}
