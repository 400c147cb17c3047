// The vexor program: one run over the process's command line.

#include <new>

#include "driver/run_driver.h"
#include "platform/platform.h"
#include "run/run.h"
#include "support/fatal.h"

namespace {

/// Passes on the output still held back before the process ends some other way than by its
/// run's end; a failure there has no one left to be told.
void FlushBeforeEnd(vexor::ConsoleSink& console) {
  try {
    console.flush();
  } catch (const vexor::FatalError&) {
  }
}

/// The fatal error's report, then the same error as editors read it.
void ReportFatal(vexor::ConsoleSink& console, const vexor::FatalError& error) {
  FlushBeforeEnd(console);
  vexor::platform::WriteErrorLine(vexor::FatalReportText(error));
  vexor::platform::WriteErrorLine(vexor::FatalEditorText(error));
}

[[noreturn]] void EndInterrupted(vexor::ConsoleSink& console, std::string_view name) {
  FlushBeforeEnd(console);
  // A closed standard output ends the run quietly, as it ends the other writers of a pipeline.
  if (!vexor::platform::OutputClosed()) {
    std::string line = "vexor: interrupted by ";
    line += name;
    vexor::platform::WriteErrorLine(line);
  }
  vexor::platform::EndByInterruption();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vexor;
  platform::PrepareProcess();
  ConsoleSink console;
  ErrorLineSink explanations(console);
  StandardErrorSink commandErrors(console);
  SystemHost system(&console);
  std::uint32_t status;
  try {
    // The run lives until the process ends, which takes its memory back at once: freeing a
    // table of many macros node by node would only cost time.
    Run& run = *new Run(console, system);
    // Any value but an empty one asks each dependency line to say why it builds or not.
    std::string explain;
    if (platform::GetEnvironmentText("VEXOR_EXPLAIN", explain) && !explain.empty()) {
      run.Outputs.ExplainOut = &explanations;
    }
    run.Outputs.Notices = &explanations;
    run.Outputs.CommandErrors = &commandErrors;
    run.Outputs.ErrorOut = &commandErrors;
    status = RunProgram(run, platform::CommandArguments(argc, argv));
    console.flush();
  } catch (const Interrupted& interruption) {
    system.EndJobs();
    EndInterrupted(console, interruption.what());
  } catch (const FatalError& error) {
    ReportFatal(console, error);
    status = 255;
  } catch (const std::bad_alloc&) {
    ReportFatal(console, FatalError("Memory allocation failure", ""));
    status = 255;
  }
  // Tokens go back and an offered jobserver goes away on every end, fatal ones included.
  system.EndJobs();
  // One that came after the run's end still ends the process by it, as the caller asked.
  if (!platform::Interruption().empty()) EndInterrupted(console, platform::Interruption());
  platform::ExitProcess(status);
}
