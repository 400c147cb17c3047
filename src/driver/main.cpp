// The vexor program: one run over the process's command line.

#include <new>

#include "driver/run_driver.h"
#include "platform/platform.h"
#include "run/run.h"

namespace {

[[noreturn]] void EndInterrupted(std::string_view name) {
  std::string line = "vexor: interrupted by ";
  line += name;
  vexor::platform::ReportFatal(line);
  vexor::platform::EndByInterruption();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vexor;
  platform::PrepareProcess();
  ConsoleSink console;
  SystemHost system;
  std::uint32_t status;
  try {
    Run run(console, system);
    status = RunProgram(run, platform::CommandArguments(argc, argv));
  } catch (const Interrupted& interruption) {
    EndInterrupted(interruption.what());
  } catch (const FatalError& error) {
    platform::ReportFatal(FatalReportText(error));
    status = 255;
  } catch (const std::bad_alloc&) {
    platform::ReportFatal(FatalReportText(FatalError("Memory allocation failure", "")));
    status = 255;
  }
  // One that came after the run's end still ends the process by it, as the caller asked.
  if (!platform::Interruption().empty()) EndInterrupted(platform::Interruption());
  platform::ExitProcess(status);
}
