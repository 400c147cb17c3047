#include "kit/run_fixture.h"

#include "driver/run_driver.h"
#include "interpreter/target_interpreter.h"

namespace kit {

vexor::TextBuffer& RunFixture::LoadScript(std::string_view script) {
  // Loaded from the fake host as the driver loads a script, at time 0 so the clock does not
  // move; the file then leaves the map, which holds only what the run itself touches.
  const std::string path = "/fixture/script.vxr";
  host.PutAt(path, std::string(script), 0);
  run.ScriptName.assign(path);
  vexor::LoadScript(run);
  host.files.erase(path);
  return run.ScriptText();
}

void RunFixture::RunBody(std::string_view script, vexor::RunFlags flags) {
  run.ShellPrefix.assign("sh /c ");
  run.RunOptions = flags;
  LoadScript(script);
  vexor::RunLines(run);
}

std::uint32_t RunFixture::RunProgram(std::string_view script,
                                     const std::vector<std::string>& arguments) {
  host.Put("vexor", std::string(script));
  return vexor::RunProgram(run, arguments);
}

}  // namespace kit
