#include "run/run.h"

#include <string>

#include "support/section_file.h"

namespace vexor {

Run::Run(OutputSink& out, Host& system) : Out(out), System(system) {
  CommandText.SetDelimiters(kScriptDelimiters);
  DependencyText.SetDelimiters(kScriptDelimiters);
}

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

namespace {

std::string ScriptErrorText(std::uint32_t line, std::string_view message) {
  std::string text = "Script Error at line:";
  text += std::to_string(line);
  text += "\r\n\t";
  text += message;
  return text;
}

}  // namespace

void Run::ReportScriptError(std::string_view message) {
  Print(ScriptErrorText(ScriptText().LineNumber(), message));
  ++ErrorCount;
}

void Run::ReportErrorOfLineBeingRun(std::string_view message) {
  Print(ScriptErrorText(LineBeingRun(), message));
  ++ErrorCount;
}

std::uint32_t Run::LineBeingRun() {
  TextBuffer& script = ScriptText();
  const std::uint32_t position = script.Position();
  if (position > 0 && script.View()[position - 1] == '\n') script.MoveTo(position - 1);
  const std::uint32_t line = script.LineNumber();
  script.MoveTo(position);
  return line;
}

}  // namespace vexor
