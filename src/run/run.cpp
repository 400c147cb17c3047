#include "run/run.h"

#include <string>
#include <utility>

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

void Run::PrintOwn(std::string_view text) {
  Print(WithLineEnds(text, LineEnd()));
}

void Run::ReportLostOutput(std::string_view commandLine, const EndedProcess& ended) {
  const std::pair<std::string_view, const platform::CapturedText*> streams[] = {
      {"output", &ended.out}, {"error", &ended.err}};
  for (const auto& [stream, text] : streams) {
    if (text->Lost().empty()) continue;
    Notice("vexor: part of the standard " + std::string(stream) + " of " +
           std::string(commandLine) + " is lost: " + text->Lost());
    ++ErrorCount;
  }
}

namespace {

/// `heading`, the line end, a tab and `message`, whose closing "\r\n" (the report's own line
/// end) becomes `lineEnd`. The rest of the message may hold the script's bytes: they stay.
std::string ReportText(std::string_view heading, std::string_view message,
                       std::string_view lineEnd) {
  const bool ended = message.ends_with("\r\n");
  if (ended) message.remove_suffix(2);
  std::string text(heading);
  text += lineEnd;
  text += '\t';
  text += message;
  if (ended) text += lineEnd;
  return text;
}

std::string ScriptErrorHeading(std::uint32_t line) {
  return "Script Error at line:" + std::to_string(line);
}

}  // namespace

void Run::ReportInternalError(std::string_view message) {
  Print(ReportText("Internal Error", message, LineEnd()));
  ++ErrorCount;
}

void Run::ReportScriptError(std::string_view message) {
  Print(ReportText(ScriptErrorHeading(ScriptText().LineNumber()), message, LineEnd()));
  ++ErrorCount;
}

void Run::ReportErrorOfLineBeingRun(std::string_view message) {
  Print(ReportText(ScriptErrorHeading(LineBeingRun()), message, LineEnd()));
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
