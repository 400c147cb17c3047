/*
 * Words a run's error reports and finds the script place each one names. An error report goes out
 * twice: a heading with the message through Print, then a one-line form for editors through
 * Notice, with ErrorCount raised in between. The place helpers read the script's text and cursor
 * through ScriptText, so Script must be loaded before they or the script reports are called;
 * ReportInternalError needs no script.
 */
#include "run/run.h"

#include <algorithm>
#include <string>
#include <utility>

#include "support/section_file.h"

namespace vexor {

Run::Run(OutputSink& out, Host& system) : Out(out), System(system) {
  CommandText.SetDelimiters(kScriptDelimiters);
  DependencyText.SetDelimiters(kScriptDelimiters);
}

// Defined here because destroying the unique_ptr Script needs the complete SectionFile, which
// run.h only declares.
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
    // Each stream is judged alone, so a process that lost part of both gives two notices and adds
    // 2 to ErrorCount.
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
  // With lineEnd "\n", heading "H" and message "bad\r\n" give "H\n\tbad\n"; a message without the
  // closing "\r\n" gets no line end.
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

void Run::ReportInternalError(std::string_view message, std::string_view editorMessage) {
  Print(ReportText("Internal Error", message, LineEnd()));
  ++ErrorCount;
  Notice("vexor: error: " + std::string(editorMessage));
}

void Run::ReportScriptError(std::string_view message, std::uint32_t place,
                            std::string_view editorMessage) {
  Print(ReportText(ScriptErrorHeading(ScriptText().LineNumber()), message, LineEnd()));
  ++ErrorCount;
  Notice(EditorErrorLine(place, editorMessage));
}

void Run::ReportErrorOfLineBeingRun(std::string_view message, std::string_view editorMessage) {
  Print(ReportText(ScriptErrorHeading(LineBeingRun()), message, LineEnd()));
  ++ErrorCount;
  Notice(EditorErrorLine(PlaceOfLineBeingRun(), editorMessage));
}

std::uint32_t Run::PlaceOfLineBeingRun() {
  // As LineBeingRun: the cursor's line, or the one just left when the cursor stands at the
  // start of the next.
  const std::string_view text = ScriptText().View();
  std::size_t end = std::min<std::size_t>(ScriptText().Position(), text.size());
  // Steps over one LF at most, as LineBeingRun does, so line and place agree. In "a\n  b\n" with
  // the cursor at 6, end becomes 5, the break before it is at 1, and the answer is 4, the "b".
  if (end > 0 && text[end - 1] == '\n') --end;
  // At end 0 the search is skipped: end - 1 would wrap round and rfind would search the whole
  // text.
  const std::size_t lastBreak = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
  return NextOnLine(
      lastBreak == std::string_view::npos ? 0 : static_cast<std::uint32_t>(lastBreak + 1));
}

std::uint32_t Run::WordStartBefore(std::optional<std::uint32_t> end) {
  const std::string_view text = ScriptText().View();
  std::uint32_t start =
      std::min(end.value_or(ScriptText().Position()), static_cast<std::uint32_t>(text.size()));
  // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
  while (start > 0 && !kScriptDelimiterTable[static_cast<unsigned char>(text[start - 1])])
    --start;
  return start;
}

std::uint32_t Run::NextOnLine(std::uint32_t from) {
  const std::string_view text = ScriptText().View();
  while (from < text.size() && (text[from] == ' ' || text[from] == '\t'))
    ++from;
  return from;
}

std::string_view Run::ScriptWordAt(std::uint32_t place) {
  const std::string_view text = ScriptText().View();
  // Needed before substr, which throws when place lies past the end.
  if (place >= text.size()) return {};
  const std::string_view rest = text.substr(place, 40);
  return rest.substr(0, rest.find_first_of(" \t\r\n"));
}

std::string Run::EditorErrorLine(std::uint32_t place, std::string_view message) {
  const std::string_view text = ScriptText().View().substr(0, place);
  const std::size_t lastBreak = text.rfind('\n');
  const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
  const auto line = 1 + std::count(text.begin(), text.end(), '\n');
  return ScriptName.str() + ":" + std::to_string(line) + ":" +
         std::to_string(place - lineStart + 1) + ": error: " + std::string(message);
}

std::uint32_t Run::LineBeingRun() {
  TextBuffer& script = ScriptText();
  const std::uint32_t position = script.Position();
  if (position > 0 && script.View()[position - 1] == '\n') script.MoveTo(position - 1);
  const std::uint32_t line = script.LineNumber();
  // The interpreter reads on from this cursor, so it must be put back.
  script.MoveTo(position);
  return line;
}

}  // namespace vexor
