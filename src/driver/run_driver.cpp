#include "driver/run_driver.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "interpreter/generated_files.h"
#include "interpreter/target_interpreter.h"
#include "macros/macro_declarations.h"
#include "support/ascii.h"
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

}  // namespace

void ShowUsage(Run& run) {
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
  run.PrintOwn(text);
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

bool ParseOption(Run& run, std::string_view argument) {
  char letter = LowerAscii(argument.size() > 1 ? argument[1] : 0);
  switch (letter) {
    case 'b':
      run.RunOptions.ForceBuild = true;
      return true;
    case 'i':
      run.RunOptions.IgnoreErrors = true;
      return true;
    case 'n':
      run.RunOptions.NoExecute = true;
      run.RunOptions.Verbose = true;
      return true;
    case 'v':
      run.RunOptions.Verbose = true;
      return true;
    case 'm':
      return true;
    case 'p':
      run.Running.JobLimit = ParseJobCount(run, argument.substr(2));
      if (run.Running.JobLimit != 0) return true;
      run.ReportInternalError("Bad job count\r\n");
      return false;
    case 'j':
      run.TargetName.clear();
      if (argument.size() > 2 && argument[2] == ':') {
        std::string_view rest;
        run.TargetName.assign(ReadToken(argument.substr(3), ' ', rest));
      }
      return true;
    case 'h':
    case '?':
      ShowUsage(run);
      return false;
    default:
      run.ReportInternalError("Unknown command\r\n");
      return false;
  }
}

void ParseArguments(Run& run, const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    run.ArgumentText.assign(argument);
    std::string_view text = run.ArgumentText.view();
    if (!text.empty() && text[0] == '-') {
      if (!ParseOption(run, text)) return;
    } else if (text.find('=') != std::string_view::npos) {
      run.MacroTable.define(run.ArgumentText);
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
  // The time shows whole tenths of a second with two decimals.
  double seconds = static_cast<double>(elapsedMilliseconds / 100) / 10.0;
  char field[32];
  int width = std::snprintf(field, sizeof field, "%6.2f", seconds);
  std::string text = "\r\nvexor [";
  text += kVersionText;
  text += "] ";
  text += (width > 6) ? "######" : field;
  text += "s\r\nProcesses Launched :" + std::to_string(run.ProcessCount);
  text += "\r\nProcess Errors     :" + std::to_string(run.ProcessErrorCount) + "\r\n";
  run.PrintOwn(text);
}

namespace {

/// The job limit when no -p gave one: VEXOR_JOBS, else one per logical processor; then at most
/// what the process may run at once. false, reported, for a VEXOR_JOBS that is no count.
bool SettleJobLimit(Run& run) {
  std::size_t& limit = run.Running.JobLimit;
  if (limit == 0) {
    std::optional<std::string> jobs = run.System.EnvironmentText("VEXOR_JOBS");
    limit = jobs ? (jobs->empty() ? 0 : ParseJobCount(run, *jobs)) : run.System.LogicalProcessors();
    if (limit == 0) {
      run.ReportInternalError("Bad job count\r\n");
      return false;
    }
  }
  const std::size_t most = run.System.MaxRunningProcesses();
  if (limit > most) {
    if (run.Notices != nullptr) {
      run.Notices->write("vexor: job count " + std::to_string(limit) + " lowered to " +
                         std::to_string(most) + ", the most commands this process can run at once");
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
  if (run.ScriptName.empty()) {
    for (const char* name : kDefaultScripts) {
      if (run.System.FileExists(name)) {
        run.ScriptName.assign(name);
        break;
      }
    }
  }
  if (run.ScriptName.empty()) {
    run.ReportInternalError("No file to process!\r\n");
    ShowUsage(run);
    return false;
  }
  if (!run.System.FileExists(run.ScriptName.str())) {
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

}  // namespace

std::uint32_t RunProgram(Run& run, const std::vector<std::string>& arguments) {
  run.RunTimer = run.System.ClockMilliseconds();
  std::optional<std::string> comspec = run.System.EnvironmentText("COMSPEC");
  run.ShellPrefix.assign(comspec && !comspec->empty() ? std::string_view(*comspec)
                                                      : run.System.DefaultInterpreter());
  run.ShellPrefix.append(" /c ");
  if (arguments.size() > kMaxArguments) Fatal("Too many arguments");
  run.Running.JobLimit = 0;  // none given yet

  try {
    if (PickScriptAndTarget(run, arguments)) RunPickedTarget(run);
    // An interruption that came while vexor did its own work ends the run here.
    std::string_view interruption = run.System.Interruption();
    if (!interruption.empty()) throw Interrupted(std::string(interruption));
  } catch (const Interrupted&) {
    // The files of an interrupted run are deleted as at its normal end; no summary follows.
    DeleteGeneratedFiles(run);
    throw;
  }
  DeleteGeneratedFiles(run);
  PrintSummary(run, run.System.ClockMilliseconds() - run.RunTimer);
  return run.ErrorCount;
}

}  // namespace vexor
