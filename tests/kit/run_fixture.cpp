#include "kit/run_fixture.h"

#include "interpreter/target_interpreter.h"

namespace kit {

vexor::TextBuffer& RunFixture::LoadScript(std::string_view script) {
  run.Script = std::make_unique<vexor::SectionFile>();
  vexor::TextBuffer& text = run.Script->text;
  text.InsertString(script);
  text.MoveToStart();
  text.SetDelimiters(vexor::kScriptDelimiters);
  run.CommandText.SetDelimiters(vexor::kScriptDelimiters);
  return text;
}

}  // namespace kit
