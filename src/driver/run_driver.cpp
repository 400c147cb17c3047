#include "driver/run_driver.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "driver/compilation_database.h"
#include "driver/timings_page.h"
#include "driver/trace_file.h"
#include "interpreter/generated_files.h"
#include "interpreter/target_interpreter.h"
#include "interpreter/target_list.h"
#include "macros/macro_declarations.h"
#include "run/status_display.h"
#include "run/timeline.h"
#include "support/ascii.h"
#include "support/fatal.h"
#include "support/nearest_name.h"
#include "support/section_file.h"

namespace vexor {

namespace {

constexpr const char* kDefaultScripts[] = {"vexor", ".vexor", ".vexors"};

/// `error` with the script line being run added to its detail ("script line N" alone, or
/// after the detail it had and "; ", so that the report stays one line), and its line for
/// editors placed at that line.
FatalError AtScriptLine(Run& run, const FatalError& error) {
  std::string where = "script line " + std::to_string(run.LineBeingRun());
  std::string said = error.what();
  if (!error.detail().empty()) said += " (" + error.detail() + ")";
  return FatalError(error.what(), error.detail().empty() ? where : error.detail() + "; " + where,
                    run.EditorErrorLine(run.PlaceOfLineBeingRun(), said));
}

/// The designed usage screen, its line ends as "\r\n".
std::string UsageText() {
  std::string text = "\r\n vexor\r\n ";
  text += kVersionText;
  text +=
      "\r\n\r\n Usage: vexor [-bjnvis?h] [macro=value] [makefile[.vxr]]\r\n"
      "Default: looks for script file called \"vexor\" in current dir.\r\n\r\n"
      " Options:\r\n"
      "  -jtarget\t\ttarget entry point, default BUILD\r\n"
      "  -b\t\t\tbuild regardless of dependency dates\r\n"
      "  -n\t\t\tdisplay commands, no execution\r\n"
      "  -v\t\t\tverbose; displays extra information and warnings\r\n"
      "  -i\t\t\tdoes not stop after build errors\r\n"
      "  -? or -h\t\tdispaly help\r\n";
  return text;
}

/// What --help adds after the usage screen: the options and variables the screen predates.
constexpr std::string_view kHelpText =
    "\r\n Further options:\r\n"
    "  -p:N\t\t\trun up to N commands of a parallel block at once\r\n"
    "  -C:DIR, -C DIR\t\tchange into DIR first, as if started there\r\n"
    "  --targets\t\tlist the script's targets, one a line\r\n"
    "  --compdb[:FILE]\twrite compile_commands.json to standard output or FILE\r\n"
    "  --trace:FILE\t\tat the end, write the run's timeline as a Chrome trace to FILE\r\n"
    "  --timings:FILE\tat the end, write the run's timeline as an HTML page to FILE\r\n"
    "  --help\t\t\tthis screen\r\n"
    "  --version\t\tprint the version\r\n"
    "\r\n Environment:\r\n"
    "  COMSPEC\t\tthe command interpreter (POSIX: /bin/sh when unset)\r\n"
    "  VEXOR_JOBS\t\tthe default of -p\r\n"
    "  VEXOR_EXPLAIN\t\tany value: say on standard error why each @ line builds\r\n"
    "  VEXOR_STATUS\t\tthe terminal's status line, default \"[%f/%s] \"; empty: none\r\n";

}  // namespace

void ShowUsage(Run& run) {
  run.PrintOwn(UsageText());
}

std::string ReadToken(std::string_view text, char delimiter, std::string_view& rest) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == delimiter)
    ++pos;
  std::size_t start = pos, end;
  if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
    char quote = text[pos];
    start = ++pos;
    while (pos < text.size() && text[pos] != quote)
      ++pos;
  } else {
    while (pos < text.size() && text[pos] != delimiter)
      ++pos;
  }
  end = pos;
  rest = pos < text.size() ? text.substr(pos + 1) : std::string_view();
  return std::string(text.substr(start, end - start));
}

std::size_t ParseJobCount(Run& run, std::string_view text) {
  if (text.empty()) return run.System.LogicalProcessors();
  if (text[0] == ':') text.remove_prefix(1);
  if (text.empty()) return 0;
  // Any count past the most a process may run is clamped later: saturate instead of wrapping.
  constexpr std::size_t kSaturated = 1000000;
  std::size_t count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    count = std::min(kSaturated, count * 10 + static_cast<std::size_t>(c - '0'));
  }
  return count;
}

namespace {

/// make's -jN: here -j resets the target, and the job count is -p.
void NoteJobCountHabit(Run& run, std::string_view argument) {
  const std::string_view count = argument.substr(2);
  if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos) return;
  run.Notice("vexor: " + std::string(argument) +
             " sets no job count (it resets the target to BUILD); for " + std::string(count) +
             " jobs use -p:" + std::string(count));
}

/// The options of make and ninja that users type by habit, and vexor's own for the same.
struct Habit {
  std::string_view theirs, ours;
};
constexpr Habit kHabits[] = {
    {"-k", "-i"},           {"--keep-going", "-i"},  {"--dry-run", "-n"},
    {"--just-print", "-n"}, {"--always-make", "-b"}, {"--verbose", "-v"},
    {"-t", "--targets"},
};

/// The spellings of vexor's options, for the nearest-name hint.
constexpr std::string_view kOptionSpellings[] = {
    "-b", "-i", "-n",     "-v",     "-m",        "-p:N",      "-j:target",
    "-h", "-?", "-C:dir", "--help", "--version", "--targets", "--compdb",
};

/// What the line for editors says of an unknown option: its name and what vexor has for it.
std::string UnknownOptionMessage(std::string_view argument) {
  std::string_view hint;
  for (const Habit& habit : kHabits) {
    if (habit.theirs == argument) hint = habit.ours;
  }
  if (hint.empty()) hint = NearestName(argument, kOptionSpellings);
  return "unknown option '" + std::string(argument) + "'" + DidYouMean(hint);
}

/// One option letter, lower case, and what it does; false stops the argument walk.
struct Option {
  char letter;
  bool (*apply)(Run& run, std::string_view argument);
};

/// Prints the usage screen; the walk stops.
bool StopWithUsage(Run& run, std::string_view) {
  ShowUsage(run);
  return false;
}

/// Sets `flag`; the walk goes on.
bool Set(bool& flag) {
  flag = true;
  return true;
}

constexpr Option kOptions[] = {
    {'b', [](Run& run, std::string_view) { return Set(run.RunOptions.ForceBuild); }},
    {'i', [](Run& run, std::string_view) { return Set(run.RunOptions.IgnoreErrors); }},
    {'n',
     [](Run& run, std::string_view) {
       return Set(run.RunOptions.NoExecute) && Set(run.RunOptions.Verbose);
     }},
    {'v', [](Run& run, std::string_view) { return Set(run.RunOptions.Verbose); }},
    {'m', [](Run&, std::string_view) { return true; }},
    {'p',
     [](Run& run, std::string_view argument) {
       run.Running.JobLimit = ParseJobCount(run, argument.substr(2));
       if (run.Running.JobLimit != 0) return true;
       run.ReportInternalError("Bad job count\r\n",
                               "bad job count in '" + std::string(argument) + "'");
       return false;
     }},
    {'j',
     [](Run& run, std::string_view argument) {
       NoteJobCountHabit(run, argument);
       run.TargetName.clear();
       if (argument.size() > 2 && argument[2] == ':') {
         std::string_view rest;
         run.TargetName.assign(ReadToken(argument.substr(3), ' ', rest));
       }
       return true;
     }},
    {'h', StopWithUsage},
    {'?', StopWithUsage},
};

}  // namespace

bool ParseOption(Run& run, std::string_view argument) {
  char letter = LowerAscii(argument.size() > 1 ? argument[1] : 0);
  for (const Option& option : kOptions) {
    if (option.letter == letter) return option.apply(run, argument);
  }
  run.ReportInternalError("Unknown command\r\n", UnknownOptionMessage(argument));
  return false;
}

void ParseArguments(Run& run, const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    run.ArgumentText.assign(argument);
    std::string_view text = run.ArgumentText.view();
    if (!text.empty() && text[0] == '-') {
      if (!ParseOption(run, text)) return;
    } else if (text.find('=') != std::string_view::npos) {
      std::string name = run.MacroTable.define(run.ArgumentText);
      if (!name.empty()) {
        std::erase_if(run.CommandLineDefinitions,
                      [&name](const CommandLineDefinition& d) { return d.name == name; });
        run.CommandLineDefinitions.push_back({std::move(name), argument});
      }
    } else if (text.find('.') != std::string_view::npos) {
      (run.System.FileExists(argument) ? run.ScriptName : run.TargetName).assign(text);
    } else {
      std::string script = argument + ".vxr";
      if (run.System.FileExists(script)) {
        run.ScriptName.assign(script);
      } else {
        run.TargetName.assign(text);
      }
    }
  }
}

void LoadScript(Run& run) {
  // Declarations may use their names and values where they stand in the script loaded before.
  if (run.Script != nullptr) run.MacroTable.keepReferredTexts();
  run.Script = std::make_unique<SectionFile>(run.System, run.ScriptName.str());
  run.ScriptText().SetDelimiters(kScriptDelimiters);
}

void FindTarget(Run& run) {
  TextBuffer& script = run.ScriptText();
  run.WorkText.assign("[" + run.TargetName.str() + "]");
  if (run.Script->FindLabel(run.WorkText.view()) != kNotFound) {
    script.NextLine();
  } else {
    run.ReportInternalError(
        "Target not found [" + run.TargetName.str() + "]\r\n",
        "target '" + run.TargetName.str() + "' not found" +
            DidYouMean(NearestName(run.TargetName.view(), TargetNames(*run.Script), true)));
  }
}

void RunScript(Run& run) {
  TextBuffer& script = run.ScriptText();
  std::uint32_t target = script.Position();
  // A fatal error met while the script's lines are read tells on which line, as script errors
  // do: the line of the cursor at that moment.
  try {
    if (run.Script->FindLabel("[MACROS]") != kNotFound) {
      script.NextLine();
      ApplyMacroSection(run);
    }
    script.MoveTo(target);
    RunLines(run);
  } catch (const FatalError& error) {
    throw AtScriptLine(run, error);
  } catch (const std::bad_alloc&) {
    throw AtScriptLine(run, FatalError("Memory allocation failure", ""));
  }
}

void PrintSummary(Run& run, std::uint64_t elapsedMilliseconds) {
  // The time shows whole tenths of a second with two decimals, right-aligned in six places.
  // Formed from whole numbers: the floating-point formatter costs a run start-up time.
  const std::uint64_t tenths = elapsedMilliseconds / 100;
  std::string field = std::to_string(tenths / 10);
  field += '.';
  field += static_cast<char>('0' + tenths % 10);
  field += '0';
  if (field.size() < 6) field.insert(0, 6 - field.size(), ' ');
  std::string text = "\r\nvexor [";
  text += kVersionText;
  text += "] ";
  text += field.size() > 6 ? "######" : field;
  text += "s\r\nProcesses Launched :" + std::to_string(run.ProcessCount);
  text += "\r\nProcess Errors     :" + std::to_string(run.ProcessErrorCount) + "\r\n";
  run.PrintOwn(text);
}

namespace {

/// The job limit when no -p gave one: VEXOR_JOBS, else one per logical processor; then at most
/// what the process may run at once. false, reported, for a VEXOR_JOBS that is no count.
bool SettleJobLimit(Run& run) {
  std::size_t& limit = run.Running.JobLimit;
  const std::size_t most = run.System.MaxRunningProcesses();
  if (limit == 0) {
    std::optional<std::string> jobs = run.System.EnvironmentText("VEXOR_JOBS");
    // Counting the processors reads a file of the system; when no count could pass the most,
    // it waits for the first block (a run without one never needs it).
    const std::size_t bound = jobs ? 0 : run.System.ProcessorBound();
    if (bound != 0 && bound <= most) {
      limit = RunningCommands::kProcessorsUnread;
      return true;
    }
    limit = jobs ? (jobs->empty() ? 0 : ParseJobCount(run, *jobs)) : run.System.LogicalProcessors();
    if (limit == 0) {
      run.ReportInternalError("Bad job count\r\n",
                              "bad job count in VEXOR_JOBS='" + jobs.value_or("") + "'");
      return false;
    }
  }
  if (limit > most) {
    if (run.Outputs.Notices != nullptr) {
      run.Outputs.Notices->write("vexor: job count " + std::to_string(limit) + " lowered to " +
                                 std::to_string(most) +
                                 ", the most commands this process can run at once");
    }
    limit = most;
  }
  return true;
}

/// Parses the arguments, then picks the script (the first default name that exists when none
/// was given) and the target (BUILD when none was given); false, reported, when there is no
/// script to run.
bool PickScriptAndTarget(Run& run, const std::vector<std::string>& arguments) {
  ParseArguments(run, arguments);
  if (run.ErrorCount != 0 || !SettleJobLimit(run)) return false;
  // A default name is taken only once it is seen to exist; a name given is asked about here.
  bool seen = false;
  if (run.ScriptName.empty()) {
    for (const char* name : kDefaultScripts) {
      if (run.System.FileExists(name)) {
        run.ScriptName.assign(name);
        seen = true;
        break;
      }
    }
  }
  if (run.ScriptName.empty()) {
    run.ReportInternalError("No file to process!\r\n",
                            "no script given, and none of 'vexor', '.vexor' and '.vexors' here");
    ShowUsage(run);
    return false;
  }
  if (!seen && !run.System.FileExists(run.ScriptName.str())) {
    run.ReportInternalError("File not found [" + run.ScriptName.str() + "]\r\n",
                            "script '" + run.ScriptName.str() + "' not found");
    return false;
  }
  if (run.TargetName.empty()) run.TargetName.assign("BUILD");
  return true;
}

/// Loads the script and runs the target picked; the target's run is a span of `timeline`,
/// when there is one.
void RunPickedTarget(Run& run) {
  LoadScript(run);
  FindTarget(run);
  if (run.RunOptions.Verbose) {
    run.PrintOwn("\r\nVexor script processor\r\nA build-script processor for the console\r\n\r\n");
  }
  std::optional<std::size_t> span;
  if (run.Timeline != nullptr) {
    span = run.Timeline->BeginSpan(SpanKind::kTarget, "[" + run.TargetName.str() + "]",
                                   TimelineNow(run.System));
  }
  RunScript(run);
  if (span) run.Timeline->EndSpan(*span, TimelineNow(run.System));
}

/// The questions vexor answers instead of running a target.
enum class Question { kNone, kHelp, kVersion, kTargets, kCompdb };

/// Arguments taken before any other is classified. A row's word is the whole argument, or, for
/// a row that takes a value, the part before ":" or "=".
struct QuestionWord {
  std::string_view word;
  Question question;
  bool takesValue = false;
};

constexpr QuestionWord kQuestionWords[] = {
    {"--help", Question::kHelp},
    {"--version", Question::kVersion},
    {"--targets", Question::kTargets},
    {"--compdb", Question::kCompdb, true},
};

/// The files a run writes from its timeline at its end; empty: not asked for.
struct TimelineFiles {
  std::string trace;    ///< --trace:FILE
  std::string timings;  ///< --timings:FILE
};

/// What the arguments say before any is classified: the directories of -C, in order, the
/// question asked (a later one replaces an earlier one), the timeline files asked for, and the
/// arguments left to classify.
struct EarlyArguments {
  std::vector<std::string> directories;
  bool directoryMissing = false;  ///< -C was the last argument
  Question question = Question::kNone;
  std::string value;  ///< the question's value: --compdb's FILE
  TimelineFiles timelineFiles;
  std::vector<std::string> rest;
};

/// Options that name a file the run's timeline is written to; the run goes on. Each takes its
/// FILE after ":" or "=", and a later one replaces an earlier one.
struct TimelineWord {
  std::string_view word;
  std::string TimelineFiles::*file;
};

constexpr TimelineWord kTimelineWords[] = {
    {"--trace", &TimelineFiles::trace},
    {"--timings", &TimelineFiles::timings},
};

/// True when `argument` is `word` followed by ":" or "=" and its value, which goes to `value`.
bool TakeValue(std::string_view argument, std::string_view word, std::string& value) {
  if (argument.size() <= word.size() || !argument.starts_with(word) ||
      (argument[word.size()] != ':' && argument[word.size()] != '=')) {
    return false;
  }
  value = argument.substr(word.size() + 1);
  return true;
}

/// The row of kQuestionWords that `argument` matches, with its value; null when none does.
const QuestionWord* MatchQuestion(std::string_view argument, std::string& value) {
  for (const QuestionWord& row : kQuestionWords) {
    if (argument == row.word) return &row;
    if (row.takesValue && TakeValue(argument, row.word, value)) return &row;
  }
  return nullptr;
}

/// True when `argument` is a row of kTimelineWords with a FILE, which goes to `files`.
bool TakeTimelineFile(std::string_view argument, TimelineFiles& files) {
  for (const TimelineWord& row : kTimelineWords) {
    std::string file;
    if (TakeValue(argument, row.word, file) && !file.empty()) {
      files.*row.file = std::move(file);
      return true;
    }
  }
  return false;
}

/// Takes -C:DIR, -CDIR and "-C DIR" (either case, as every option letter), the question words
/// and the timeline file options out of the arguments.
EarlyArguments TakeEarlyArguments(const std::vector<std::string>& arguments) {
  EarlyArguments early;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    std::string value;
    if (argument.size() >= 2 && argument[0] == '-' && LowerAscii(argument[1]) == 'c') {
      if (argument.size() > 2) {
        early.directories.emplace_back(argument.substr(argument[2] == ':' ? 3 : 2));
      } else if (i + 1 < arguments.size()) {
        early.directories.push_back(arguments[++i]);
      } else {
        early.directoryMissing = true;
      }
    } else if (const QuestionWord* row = MatchQuestion(argument, value)) {
      early.question = row->question;
      early.value = std::move(value);
    } else if (!TakeTimelineFile(argument, early.timelineFiles)) {
      early.rest.push_back(arguments[i]);
    }
  }
  return early;
}

/// Enters each directory in turn, each relative to the one before; one that cannot be entered
/// is fatal. Returns the directory reached, or nothing when there were none.
std::optional<std::string> EnterDirectories(Run& run, const EarlyArguments& early) {
  if (early.directories.empty()) return std::nullopt;
  for (const std::string& directory : early.directories) {
    std::string reason;
    if (!run.System.ChangeDirectory(directory, &reason)) Fatal("Cannot enter directory", reason);
  }
  return run.System.CurrentDirectory();
}

/// The answer to --targets: the script's targets, one a line.
void ListTargets(Run& run) {
  LoadScript(run);
  std::string text;
  for (const std::string& name : TargetNames(*run.Script)) {
    text += name;
    text += run.LineEnd();
  }
  run.PrintAnswer(text);
}

/// The run's own start: its clock, the shell prefix from COMSPEC, no job limit given yet.
void StartRun(Run& run) {
  run.RunTimer = run.System.ClockMilliseconds();
  std::optional<std::string> comspec = run.System.EnvironmentText("COMSPEC");
  run.ShellPrefix.assign(comspec && !comspec->empty() ? std::string_view(*comspec)
                                                      : run.System.DefaultInterpreter());
  run.ShellPrefix.append(" ");
  run.ShellPrefix.append(run.System.InterpreterSwitch());
  run.ShellPrefix.append(" ");
  run.Running.JobLimit = 0;  // none given yet
}

/// The answer to --compdb: the target run as -b would run it, by a run of its own over a
/// CompileWalkHost (nothing launched, nothing written), then the compile lines met as JSON, on
/// standard output or in `file`. A run that met an error writes nothing: a half database would
/// replace a whole one.
void WriteCompilationDatabase(Run& run, const EarlyArguments& early) {
  CompileWalkHost walkHost(run.System, run.ShellPrefix.view());
  Run walk(run.Out, walkHost);
  StartRun(walk);
  walk.Outputs = run.Outputs;
  walk.MaxCallDepth = run.MaxCallDepth;
  if (PickScriptAndTarget(walk, early.rest)) {
    // One command at a time: a block's queue would meet the compiles in the order of their
    // logged durations, and the database lists them in script order.
    walk.Running.JobLimit = 1;
    walk.RunOptions.ForceBuild = true;
    walk.RunOptions.NoExecute = walk.RunOptions.Verbose = false;
    RunPickedTarget(walk);
  }
  run.ErrorCount += walk.ErrorCount;
  if (run.ErrorCount != 0) return;
  std::string text = CompilationDatabaseText(walkHost.Entries());
  if (early.value.empty()) {
    run.PrintAnswer(text);
  } else {
    run.System.WriteFile(early.value, text);
  }
}

/// The run after the arguments that come first: the script chosen and the target run, or the
/// question about them answered.
void RunOrAnswer(Run& run, const EarlyArguments& early) {
  if (early.directoryMissing) {
    run.ReportInternalError("No directory after -C\r\n", "'-C' without a directory");
    return;
  }
  if (early.question == Question::kCompdb) return WriteCompilationDatabase(run, early);
  if (!PickScriptAndTarget(run, early.rest)) return;
  if (early.question == Question::kTargets) return ListTargets(run);
  RunPickedTarget(run);
}

/// The run's timeline, when a file was asked of it, and the files it goes to, named as
/// absolute paths when the run starts: the script's cd lines move vexor's directory.
struct TimelineReport {
  std::optional<Timeline> timeline;
  TimelineFiles files;

  /// Ends the timeline at the run's end and writes each file asked for; a file that cannot be
  /// written is fatal.
  void Write(Run& run) {
    if (!timeline) return;
    timeline->Close(TimelineNow(run.System));
    if (!files.trace.empty()) run.System.WriteFile(files.trace, TraceFileText(*timeline));
    if (!files.timings.empty()) run.System.WriteFile(files.timings, TimingsPageText(*timeline));
  }

  /// Write on the way out of a run that is ending by an exception: a file that cannot be
  /// written is told on standard error, and the run's own end goes on.
  void WriteBeforeEnd(Run& run) {
    try {
      Write(run);
    } catch (const FatalError& error) {
      run.Notice(FatalReportText(error));
    }
  }
};

/// The report the early arguments ask for: none for a question, which runs no command.
TimelineReport StartTimelineReport(Run& run, const EarlyArguments& early) {
  TimelineReport report;
  const TimelineFiles& asked = early.timelineFiles;
  if (early.question != Question::kNone || (asked.trace.empty() && asked.timings.empty())) {
    return report;
  }
  report.timeline.emplace(TimelineNow(run.System));
  if (!asked.trace.empty()) report.files.trace = run.System.AbsolutePath(asked.trace);
  if (!asked.timings.empty()) report.files.timings = run.System.AbsolutePath(asked.timings);
  return report;
}

/// The line make prints when it changes directory, as editors read it.
void PrintDirectoryLine(Run& run, std::string_view what, const std::optional<std::string>& dir) {
  if (dir && !run.Outputs.Answering)
    run.PrintOwn("vexor: " + std::string(what) + " directory '" + *dir + "'\r\n");
}

}  // namespace

std::uint32_t RunProgram(Run& run, const std::vector<std::string>& arguments) {
  StartRun(run);

  const EarlyArguments early = TakeEarlyArguments(arguments);
  if (early.question == Question::kHelp) {
    run.PrintAnswer(WithLineEnds(UsageText() + std::string(kHelpText), run.LineEnd()));
    return 0;
  }
  if (early.question == Question::kVersion) {
    run.PrintAnswer(WithLineEnds("vexor " VEXOR_VERSION "\r\n", run.LineEnd()));
    return 0;
  }
  // An answer is all a question prints on standard output.
  run.Outputs.Answering = early.question != Question::kNone;
  SettleStatusLine(run);
  const std::optional<std::string> entered = EnterDirectories(run, early);
  PrintDirectoryLine(run, "Entering", entered);
  TimelineReport report = StartTimelineReport(run, early);
  run.Timeline = report.timeline ? &*report.timeline : nullptr;
  try {
    RunOrAnswer(run, early);
    // An interruption that came while vexor did its own work ends the run here.
    std::string_view interruption = run.System.Interruption();
    if (!interruption.empty()) throw Interrupted(std::string(interruption));
  } catch (const Interrupted&) {
    // The files of an interrupted run are deleted as at its normal end; no summary follows.
    DeleteGeneratedFiles(run);
    report.WriteBeforeEnd(run);
    throw;
  } catch (const FatalError&) {
    report.WriteBeforeEnd(run);
    throw;
  }
  DeleteGeneratedFiles(run);
  report.Write(run);
  if (!run.Outputs.Answering) PrintSummary(run, run.System.ClockMilliseconds() - run.RunTimer);
  PrintDirectoryLine(run, "Leaving", entered);
  return run.ErrorCount;
}

}  // namespace vexor
