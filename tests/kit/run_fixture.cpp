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
  vexor::TextBuffer& text = run.ScriptText();
  text.SetDelimiters(vexor::kScriptDelimiters);
  run.CommandText.SetDelimiters(vexor::kScriptDelimiters);
  return text;
}

}  // namespace kit
