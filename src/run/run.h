#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/command_log.h"
#include "run/file_status_cache.h"
#include "run/generated_file_list.h"
#include "run/macro_table.h"
#include "run/running_commands.h"
#include "support/capacities.h"
#include "support/compile_command.h"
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

/// A walk for a compilation database (--compdb): the directory the script's cd lines have
/// reached, without vexor changing its own, and each compile met with the directory it runs in.
struct CompileWalk {
  struct Entry {
    std::string directory;
    CompileCommand compile;
  };
  std::string directory;
  std::vector<Entry> entries;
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
  /// Where dependency lines explain their answers, one line each; null when nobody asked
  /// (the environment variable VEXOR_EXPLAIN).
  OutputSink* ExplainOut = nullptr;
  /// Where notices for standard error go, one line a write; null: not shown.
  OutputSink* Notices = nullptr;
  /// Where the standard error of a parallel block's commands goes, whole; null: to `Out`.
  OutputSink* CommandErrors = nullptr;
  /// Standard error, raw bytes: where a run that answers a question prints all but its answer;
  /// null: that text goes nowhere.
  OutputSink* ErrorOut = nullptr;
  /// Set while the run answers a question (--targets, --compdb): Print goes to ErrorOut, and
  /// only PrintAnswer reaches Out.
  bool Answering = false;
  /// Set for a --compdb walk: command lines are recorded, never run, and no file is written.
  std::optional<CompileWalk> Walk;
  /// The command log a script turned on; off until then.
  CommandLog Log;
  /// The depfile (as the directive named it) that the next dependency line at call depth
  /// PendingDepfileDepth reads; empty when there is none.
  std::string PendingDepfile;
  std::uint32_t PendingDepfileDepth = 0;
  /// The depfile of the dependency line being run, taken from PendingDepfile; empty when none.
  std::string LineDepfile;
  /// What the dependency check and `exists` have learnt of files since the file system last
  /// may have changed: emptied after every command line, cd, createfile and deletefiles.
  FileStatusCache FileTimes{System};
  /// The directive keywords read at places of the script, so that a body run again (a loop's
  /// next pass, a target called again) does not scan them again.
  ScanMemo Directives;

  RunFlags RunOptions;
  std::uint32_t ErrorCount = 0;
  std::uint32_t ProcessCount = 0;
  std::uint32_t ProcessErrorCount = 0;

  CountedString WorkText{kRunStringCapacity};
  CountedString ScriptName{kRunStringCapacity};
  CountedString TargetName{kRunStringCapacity};
  CountedString ShellPrefix{kRunStringCapacity};
  CountedString ArgumentText{kRunStringCapacity};

  GeneratedFileList GeneratedFiles;
  vexor::MacroTable MacroTable;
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
  /// Start of the run, in platform clock milliseconds.
  std::uint64_t RunTimer = 0;
  /// Nesting depth of "#" target calls and loop passes now running.
  std::uint32_t CallDepth = 0;
  /// Target calls nest at most this deep: far beyond any real script, and shallow enough that a
  /// target calling itself ends with an error instead of exhausting the stack.
  std::uint32_t MaxCallDepth = 200;

  /// The script's text, in which the interpreter moves its cursor.
  TextBuffer& ScriptText();

  /// Writes `line` to Notices, when there is one.
  void Notice(std::string_view line) {
    if (Notices != nullptr) Notices->write(line);
  }
  /// Writes `text` to the output sink (to ErrorOut while answering).
  void Print(std::string_view text) {
    if (OutputSink* sink = PrintSink()) sink->write(text);
  }
  /// Print of the three pieces as one text.
  void PrintJoined(std::string_view a, std::string_view b, std::string_view c) {
    if (OutputSink* sink = PrintSink()) sink->writeJoined(a, b, c);
  }
  /// Where Print writes: the output sink, or ErrorOut (null: nowhere) while answering.
  OutputSink* PrintSink() { return !Answering ? &Out : ErrorOut; }
  /// Writes an answer to the output sink.
  void PrintAnswer(std::string_view text) { Out.write(text); }
  /// The line end of the text vexor writes itself: the host's ("\n" on POSIX, "\r\n" on
  /// Windows). Written "\r\n" in the program's texts, it is replaced as they are printed.
  std::string_view LineEnd() { return System.LineEnd(); }
  /// Prints `text`, all of it vexor's own, with each "\r\n" as LineEnd().
  void PrintOwn(std::string_view text);
  /// "Internal Error" + LineEnd() + "\t" + message; counts one error. A "\r\n" that ends the
  /// message ends the report's line and is printed as LineEnd(); other bytes go as they are.
  void ReportInternalError(std::string_view message);
  /// "Script Error at line:" + line of ScriptText's cursor + LineEnd() + "\t" + message, the
  /// message's own end as above; counts one error.
  void ReportScriptError(std::string_view message);
  /// The same report naming LineBeingRun() instead of the cursor's line.
  void ReportErrorOfLineBeingRun(std::string_view message);
  /// The script line now being run, numbered as the reports number it: the cursor's line, or
  /// the line just left when the cursor has just passed its LF (the interpreter moves on to the
  /// next line before it runs the command it gathered).
  std::uint32_t LineBeingRun();
};

}  // namespace vexor
