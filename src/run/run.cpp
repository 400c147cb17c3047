#include "run/run.h"

#include <string>

#include "support/section_file.h"

namespace vexor {

Run::Run(OutputSink& out, Host& system) : Out(out), System(system) {}

Run::~Run() = default;

TextBuffer& Run::ScriptText() {
  return Script->text;
}

void Run::ReportInternalError(std::string_view message) {
  std::string text = "Internal Error\r\n\t";
  text += message;
  Print(text);
  ++ErrorCount;
}

void Run::ReportScriptError(std::string_view message) {
  std::string text = "Script Error at line:";
  text += std::to_string(ScriptText().LineNumber());
  text += "\r\n\t";
  text += message;
  Print(text);
  ++ErrorCount;
}

}  // namespace vexor
