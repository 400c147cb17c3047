#include "driver/run_driver.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "driver/compilation_database.h"
#include "driver/target_list.h"
#include "interpreter/generated_files.h"
#include "interpreter/target_interpreter.h"
#include "macros/macro_declarations.h"
#include "support/ascii.h"
#include "support/nearest_name.h"
#include "support/section_file.h"

namespace vexor {

namespace {

/// The program's name and its arguments are at most 255 words.
constexpr std::size_t kMaxArguments = 254;

constexpr const char* kDefaultScripts[] = {"vexor", ".vexor", ".vexors"};

/// `error` with the script line it arose on added to its detail: "script line N" alone, or
/// after the detail it had and "; ", so that the report stays one line.
FatalError AtScriptLine(const FatalError& error, std::uint32_t line) {
  std::string where = "script line " + std::to_string(line);
  return FatalError(error.what(), error.detail().empty() ? where : error.detail() + "; " + where);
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
    "  --help\t\t\tthis screen\r\n"
    "  --version\t\tprint the version\r\n"
    "\r\n Environment:\r\n"
    "  COMSPEC\t\tthe command interpreter (POSIX: /bin/sh when unset)\r\n"
    "  VEXOR_JOBS\t\tthe default of -p\r\n"
    "  VEXOR_EXPLAIN\t\tany value: say on standard error why each @ line builds\r\n";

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

/// Names an unknown option on standard error, with what vexor has for it.
void NoteUnknownOption(Run& run, std::string_view argument) {
  std::string_view hint;
  for (const Habit& habit : kHabits) {
    if (habit.theirs == argument) hint = habit.ours;
  }
  if (hint.empty()) hint = NearestName(argument, kOptionSpellings);
  run.Notice("vexor: error: unknown option '" + std::string(argument) + "'" + DidYouMean(hint));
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
       run.ReportInternalError("Bad job count\r\n");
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
  run.ReportInternalError("Unknown command\r\n");
  NoteUnknownOption(run, argument);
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
    run.ReportInternalError("Target not found [" + run.TargetName.str() + "]\r\n");
    run.Notice("vexor: error: target '" + run.TargetName.str() + "' not found" +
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
    throw AtScriptLine(error, run.LineBeingRun());
  } catch (const std::bad_alloc&) {
    throw AtScriptLine(FatalError("Memory allocation failure", ""), run.LineBeingRun());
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
      run.ReportInternalError("Bad job count\r\n");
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
  // A default name is taken only once it is seen to exist; a name given is asked about again,
  // since it may have been cut to the capacity of the script's name.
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
    run.ReportInternalError("No file to process!\r\n");
    ShowUsage(run);
    return false;
  }
  if (!seen && !run.System.FileExists(run.ScriptName.str())) {
    run.ReportInternalError("File not found [" + run.ScriptName.str() + "]\r\n");
    return false;
  }
  if (run.TargetName.empty()) run.TargetName.assign("BUILD");
  return true;
}

void RunPickedTarget(Run& run) {
  LoadScript(run);
  FindTarget(run);
  if (run.RunOptions.Verbose) {
    run.PrintOwn("\r\nVexor script processor\r\nA build-script processor for the console\r\n\r\n");
  }
  RunScript(run);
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

/// What the arguments say before any is classified: the directories of -C, in order, the
/// question asked (a later one replaces an earlier one), and the arguments left to classify.
struct EarlyArguments {
  std::vector<std::string> directories;
  bool directoryMissing = false;  ///< -C was the last argument
  Question question = Question::kNone;
  std::string value;  ///< the question's value: --compdb's FILE
  std::vector<std::string> rest;
};

/// The row of kQuestionWords that `argument` matches, with its value; null when none does.
const QuestionWord* MatchQuestion(std::string_view argument, std::string& value) {
  for (const QuestionWord& row : kQuestionWords) {
    if (argument == row.word) return &row;
    if (row.takesValue && argument.size() > row.word.size() && argument.starts_with(row.word) &&
        (argument[row.word.size()] == ':' || argument[row.word.size()] == '=')) {
      value = argument.substr(row.word.size() + 1);
      return &row;
    }
  }
  return nullptr;
}

/// Takes -C:DIR, -CDIR and "-C DIR" (either case, as every option letter), and the question
/// words, out of the arguments.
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
    } else {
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
    if (!run.System.ChangeDirectory(directory)) Fatal("Cannot enter directory", directory);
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
    run.ReportInternalError("No directory after -C\r\n");
    return;
  }
  if (early.question == Question::kCompdb) return WriteCompilationDatabase(run, early);
  if (!PickScriptAndTarget(run, early.rest)) return;
  if (early.question == Question::kTargets) return ListTargets(run);
  RunPickedTarget(run);
}

/// The line make prints when it changes directory, as editors read it.
void PrintDirectoryLine(Run& run, std::string_view what, const std::optional<std::string>& dir) {
  if (dir && !run.Outputs.Answering)
    run.PrintOwn("vexor: " + std::string(what) + " directory '" + *dir + "'\r\n");
}

}  // namespace

std::uint32_t RunProgram(Run& run, const std::vector<std::string>& arguments) {
  StartRun(run);
  if (arguments.size() > kMaxArguments) Fatal("Too many arguments");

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
  const std::optional<std::string> entered = EnterDirectories(run, early);
  PrintDirectoryLine(run, "Entering", entered);
  try {
    RunOrAnswer(run, early);
    // An interruption that came while vexor did its own work ends the run here.
    std::string_view interruption = run.System.Interruption();
    if (!interruption.empty()) throw Interrupted(std::string(interruption));
  } catch (const Interrupted&) {
    // The files of an interrupted run are deleted as at its normal end; no summary follows.
    DeleteGeneratedFiles(run);
    throw;
  }
  DeleteGeneratedFiles(run);
  if (!run.Outputs.Answering) PrintSummary(run, run.System.ClockMilliseconds() - run.RunTimer);
  PrintDirectoryLine(run, "Leaving", entered);
  return run.ErrorCount;
}

}  // namespace vexor
