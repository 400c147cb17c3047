#include "interpreter/generated_files.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "interpreter/commands.h"
#include "interpreter/script_lines.h"
#include "macros/macro_expansion.h"
#include "support/ascii.h"
#include "support/section_file.h"

namespace vexor {

namespace {

/// Writes the file and remembers it. The name is resolved now, so that a later change of
/// directory neither leaves the file behind nor deletes another one of the same name.
void WriteGenerated(Run& run, const std::string& name, std::string_view content, bool keep) {
  std::string path = run.System.AbsolutePath(name);
  // A running command may be reading the file (a response file a loop rewrites).
  AwaitAllCommands(run);
  run.System.WriteFile(path, content);
  run.GeneratedFiles.add(std::move(path), keep);
}

}  // namespace

void GenerateFile(Run& run) {
  TextBuffer& script = run.ScriptText();
  CountedString name;
  const std::uint32_t afterColon = script.Position();
  ReadExpandedWord(run, name);
  const std::uint32_t nameAt = std::max(afterColon, run.WordStartBefore());

  bool keep = false;
  script.SkipChars(kBlanks);
  if (script.PeekChar() != '>') {
    script.ReadWordInto(&run.WorkText);
    if (!EqualsNoCase(run.WorkText.view(), "keep")) {
      run.ReportScriptError(
          kCreateFileSyntax, run.WordStartBefore(),
          "expected 'keep' or '>' after the section name, found '" + run.WorkText.str() + "'");
      return;
    }
    keep = true;
  }
  if (!ExpectClose(run, kCreateFileSyntax)) return;
  const std::uint32_t resume = script.NextLine();

  // The section reads below move the script's cursor; it goes back to `resume` on every path.
  SectionFile& file = *run.Script;
  const std::string section(name.view());
  auto readError = [&] {
    script.MoveTo(resume);
    run.ReportScriptError("Section read error: " + section, nameAt,
                          "section '" + section + "' is missing or cannot be read");
  };
  // A missing section fails both reads below.
  if (file.ReadSectionText(section, nullptr)) {
    // The body goes from the script straight into the buffer it is expanded in.
    TextBuffer content;
    file.text.AppendRangeTo(file.bodyStart, file.bodyEnd, content);
    // The cursor is still where the section read left it, so a macro error in the content
    // reports that line (the next header's, or the last one).
    ExpandMacros(run, content);
    WriteGenerated(run, section, content.View(), keep);
  } else {
    TextBuffer content;
    if (!file.ReadBinBlock(section, content)) return readError();
    WriteGenerated(run, section, content.View(), keep);
  }
  script.MoveTo(resume);
}

void DeleteGeneratedFiles(Run& run) {
  AwaitAllCommands(run);
  run.GeneratedFiles.deleteUnkept(run.System);
}

}  // namespace vexor
