// The vexor program: one run over the process's command line.

#include <new>

#include "driver/run_driver.h"
#include "platform/platform.h"
#include "run/run.h"

int main(int argc, char** argv) {
  using namespace vexor;
  ConsoleSink console;
  SystemHost system;
  std::uint32_t status;
  try {
    Run run(console, system);
    status = RunProgram(run, platform::CommandArguments(argc, argv));
  } catch (const FatalError& error) {
    platform::ReportFatal(FatalReportText(error));
    status = 255;
  } catch (const std::bad_alloc&) {
    platform::ReportFatal(FatalReportText(FatalError("Memory allocation failure", "")));
    status = 255;
  }
  platform::ExitProcess(status);
}
