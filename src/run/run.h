#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/dependency_state.h"
#include "run/generated_file_list.h"
#include "run/macro_table.h"
#include "run/run_outputs.h"
#include "run/running_commands.h"
#include "run/timeline.h"
#include "support/counted_string.h"
#include "support/host.h"
#include "support/output.h"
#include "support/scan_memo.h"
#include "support/text_buffer.h"

namespace vexor {

class SectionFile;

/// The flags the command line sets.
struct RunFlags {
  bool ForceBuild = false;    ///< -b: dependency lines always build
  bool IgnoreErrors = false;  ///< -i: failed processes are not counted as errors
  bool NoExecute = false;     ///< -n: command lines are shown, not run
  bool Verbose = false;       ///< -v and -n: banner and echo of command lines
};

/// A macro definition given on the command line: the macro's name and the argument as given.
struct CommandLineDefinition {
  std::string name;
  std::string argument;
};

/// All state of one run, passed by reference to every part of the program. Output goes to
/// `Out`; files and processes are reached through `System`.
struct Run {
  Run(OutputSink& out, Host& system);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  OutputSink& Out;
  Host& System;
  /// Where the run's text goes besides `Out`.
  RunOutputs Outputs;
  /// The depfile pending for the next dependency line, the file-status cache, the command log.
  DependencyState Dependencies{System};
  /// The directive keywords read at places of the script, so that a body run again (a loop's
  /// next pass, a target called again) does not scan them again.
  ScanMemo Directives;

  RunFlags RunOptions;
  std::uint32_t ErrorCount = 0;
  std::uint32_t ProcessCount = 0;
  std::uint32_t ProcessErrorCount = 0;

  CountedString WorkText;
  CountedString ScriptName;
  CountedString TargetName;
  CountedString ShellPrefix;
  CountedString ArgumentText;

  GeneratedFileList GeneratedFiles;
  vexor::MacroTable MacroTable;
  /// The command line's "=" definitions that no [MACROS] "=" has replaced yet.
  std::vector<CommandLineDefinition> CommandLineDefinitions;
  /// The loaded script; its text is ScriptText(). Null until the script is loaded.
  std::unique_ptr<vexor::SectionFile> Script;
  /// The command line being run, gathered from the script; words read with the script's
  /// delimiters.
  TextBuffer CommandText;
  /// The words of the dependency line being checked, gathered and expanded; words read with the
  /// script's delimiters.
  TextBuffer DependencyText;
  TextBuffer MessageText;
  /// The commands of parallel blocks now running, and the job limit.
  RunningCommands Running;
  /// Where the run notes its commands and spans for --trace and --timings; null when neither
  /// was asked for.
  vexor::Timeline* Timeline = nullptr;
  /// Start of the run, in platform clock milliseconds.
  std::uint64_t RunTimer = 0;
  /// Nesting depth of "#" target calls and loop passes now running.
  std::uint32_t CallDepth = 0;
  /// Nesting depth of "#" target calls alone: the target a depfile directive belongs to, whose
  /// next dependency line takes it, loop passes or not in between.
  std::uint32_t TargetDepth = 0;
  /// Target calls nest at most this deep: far beyond any real script, and shallow enough that a
  /// target calling itself ends with an error instead of exhausting the stack.
  std::uint32_t MaxCallDepth = 200;

  /// The script's text, in which the interpreter moves its cursor.
  TextBuffer& ScriptText();

  /// Writes `line` to the notices, when they are shown.
  void Notice(std::string_view line) { Outputs.Notice(line); }
  /// Writes `text` to the output sink (to ErrorOut while answering).
  void Print(std::string_view text) {
    if (OutputSink* sink = PrintSink()) sink->write(text);
  }
  /// Print of the three pieces as one text.
  void PrintJoined(std::string_view a, std::string_view b, std::string_view c) {
    if (OutputSink* sink = PrintSink()) sink->writeJoined(a, b, c);
  }
  /// Where Print writes: the output sink, or ErrorOut (null: nowhere) while answering.
  OutputSink* PrintSink() { return !Outputs.Answering ? &Out : Outputs.ErrorOut; }
  /// Writes an answer to the output sink.
  void PrintAnswer(std::string_view text) { Out.write(text); }
  /// The line end of the text vexor writes itself: the host's ("\n" on POSIX, "\r\n" on
  /// Windows). Written "\r\n" in the program's texts, it is replaced as they are printed.
  std::string_view LineEnd() { return System.LineEnd(); }
  /// Prints `text`, all of it vexor's own, with each "\r\n" as LineEnd().
  void PrintOwn(std::string_view text);
  /// "Internal Error" + LineEnd() + "\t" + message; counts one error. A "\r\n" that ends the
  /// message ends the report's line and is printed as LineEnd(); other bytes go as they are.
  /// Then, among the notices, the line editors read: "vexor: error: " + `editorMessage`.
  void ReportInternalError(std::string_view message, std::string_view editorMessage);
  /// "Script Error at line:" + line of ScriptText's cursor + LineEnd() + "\t" + message, the
  /// message's own end as above; counts one error. Then, among the notices, EditorErrorLine
  /// of `place` (a byte of the script: where the offending text is) and `editorMessage`.
  void ReportScriptError(std::string_view message, std::uint32_t place,
                         std::string_view editorMessage);
  /// The same report naming LineBeingRun() instead of the cursor's line, and placed at the
  /// first non-blank character of that line.
  void ReportErrorOfLineBeingRun(std::string_view message, std::string_view editorMessage);
  /// The first non-blank byte of the line LineBeingRun() numbers.
  std::uint32_t PlaceOfLineBeingRun();
  /// The start of the script's word that ends at `end` (the cursor when not given): the
  /// keyword a directive's handler is called after.
  std::uint32_t WordStartBefore(std::optional<std::uint32_t> end = std::nullopt);
  /// The first byte of the script at or after `from` that is no blank or tab: where the text
  /// expected next on a line stands.
  std::uint32_t NextOnLine(std::uint32_t from);
  /// The script's text at `place` up to the next blank or line end, at most 40 bytes: the word
  /// an error names. Empty at a line end and at the end of the script.
  std::string_view ScriptWordAt(std::uint32_t place);
  /// "SCRIPT:LINE:COLUMN: error: " + `message`: ScriptName, and the line and byte column (both
  /// from 1) of byte `place` of the script, as editors and their error lists read them.
  std::string EditorErrorLine(std::uint32_t place, std::string_view message);
  /// For each stream of `ended` whose capture lost a part, the notice that says so, naming
  /// `commandLine` (as "Process Error :" names it) and the OS's words; counts one error each,
  /// with or without -i, since output was lost.
  void ReportLostOutput(std::string_view commandLine, const EndedProcess& ended);
  /// The script line now being run, numbered as the reports number it: the cursor's line, or
  /// the line just left when the cursor has just passed its LF (the interpreter moves on to the
  /// next line before it runs the command it gathered).
  std::uint32_t LineBeingRun();
  /// LineBeingRun counted as people and editors count: the script's first line is 1.
  std::uint32_t RealLineBeingRun() { return std::max<std::uint32_t>(1, LineBeingRun()); }
};

}  // namespace vexor
