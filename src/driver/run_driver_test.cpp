/*
 * Drives the driver from single words and options up to whole runs, against a fake host whose
 * files, environment, clock and exit codes a test sets before the call and whose launched commands
 * and written files it reads afterwards. Most tests walk a table of cases and build a new fixture
 * inside the loop, so no error count, macro or file carries over from one case to the next. Whole
 * runs go in either through the fixture's RunProgram, which takes the script text, or through the
 * free RunProgram, for which the script is first stored under the name "vexor". Settings on the
 * host and the sinks in Outputs have to be in place before the run starts.
 */
#include "driver/run_driver.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "kit/fake_host.h"
#include "kit/run_fixture.h"
#include "kit/test_support.h"
#include "support/fatal.h"

namespace vexor {
namespace {

// The character that ends a word is consumed and nothing after it: "  lib more" leaves "more"
// because the space ended the word, while "\"a b\" c" leaves " c" because the quote did. A quote
// of the other kind is an ordinary character, and an unclosed quote takes all that is left.
TEST(ReadToken, WordsAndQuotes) {
  struct {
    const char* text;
    const char* word;
    const char* rest;
  } cases[] = {
      {"lib", "lib", ""},     {"  lib more", "lib", "more"}, {"\"a b\" c", "a b", " c"},
      {"'x y'z", "x y", "z"}, {"\"open", "open", ""},        {"", "", ""},
      {"   ", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view rest;
    EXPECT_EQ(ReadToken(c.text, ' ', rest), c.word);
    EXPECT_EQ(rest, c.rest);
  }
}

// Holds copies of what the parse left in the run, because the fixture that owns the run is gone
// once Classify returns.
struct Classified {
  std::string script, target;
  RunFlags flags;
  std::uint32_t errors;
  // Deduced from the text printed, since ParseArguments returns nothing. A walk stopped by an
  // unknown option leaves this false.
  bool stopped;  // the usage screen was printed
};

// Parses `args` with `files` present but empty: their existence alone can turn a word into a
// script name, and no script is loaded here.
Classified Classify(const std::vector<std::string>& args, const std::vector<std::string>& files) {
  kit::RunFixture f;
  for (const auto& name : files)
    f.host.Put(name, "");
  ParseArguments(f.run, args);
  // The values fill Classified by position, so their order has to follow the order of its fields.
  return {f.run.ScriptName.str(), f.run.TargetName.str(), f.run.RunOptions, f.run.ErrorCount,
          f.out.text.find("Usage:") != std::string::npos};
}

// A plain word is the script when a file of that name, or of that name plus ".vxr", exists;
// otherwise it is the target, and a later target replaces an earlier one. So "x.vxr" without such
// a file overrides the "lib" of "-j:lib". A -j without a colon leaves the target empty, even after
// "lib" had set it, and an unquoted value ends at its first space.
TEST(ParseArguments, ScriptOrTarget) {
  struct {
    std::vector<std::string> args;
    std::vector<std::string> files;
    const char* script;
    const char* target;
  } cases[] = {
      {{"clean"}, {}, "", "clean"},
      {{"clean"}, {"clean.vxr"}, "clean.vxr", ""},
      {{"other.txt"}, {}, "", "other.txt"},
      {{"other.txt"}, {"other.txt"}, "other.txt", ""},
      {{"a", "b"}, {}, "", "b"},
      {{"-j:lib", "x.vxr"}, {}, "", "x.vxr"},
      {{"-j:lib"}, {}, "", "lib"},
      {{"-jlib"}, {}, "", ""},
      {{"lib", "-j"}, {}, "", ""},
      {{"-j:\"two words\""}, {}, "", "two words"},
      {{"-j:a b"}, {}, "", "a"},
  };
  for (const auto& c : cases) {
    // Only the first argument labels the case, so "clean" and "-j:lib" each appear for two rows.
    SCOPED_TRACE(c.args[0]);
    Classified r = Classify(c.args, c.files);
    EXPECT_EQ(r.script, c.script);
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.errors, 0u);
  }
}

// The first letter decides, in either case: "-B" forces the build and "-Verbose" counts as -v. -n
// switches Verbose on as well, so the commands it does not execute are still shown.
TEST(ParseArguments, OptionLetters) {
  Classified r = Classify({"-B", "-Verbose", "-i", "-m"}, {});
  EXPECT_TRUE(r.flags.ForceBuild && r.flags.Verbose && r.flags.IgnoreErrors);
  EXPECT_FALSE(r.flags.NoExecute);
  r = Classify({"-n"}, {});
  EXPECT_TRUE(r.flags.NoExecute && r.flags.Verbose);
}

// The "-b" placed after the stopping option is a probe: ForceBuild still being false shows that
// the walk never reached it.
TEST(ParseArguments, StopsAtHelpAndUnknownOptions) {
  Classified help = Classify({"-h", "-b", "lib"}, {});
  EXPECT_TRUE(help.stopped);
  EXPECT_FALSE(help.flags.ForceBuild);
  EXPECT_EQ(help.target, "");
  // Asking for help is no error, so the exit status stays zero; the unknown options below count
  // one each and print no usage screen.
  EXPECT_EQ(help.errors, 0u);

  // A lone "-" has no letter to look up and is treated like an unknown option.
  for (const char* bad : {"-x", "-s", "-"}) {
    SCOPED_TRACE(bad);
    Classified r = Classify({bad, "-b"}, {});
    EXPECT_EQ(r.errors, 1u);
    EXPECT_FALSE(r.flags.ForceBuild);
    EXPECT_FALSE(r.stopped);
  }
}

TEST(ParseArguments, LongArgumentsAreTakenWhole) {
  kit::RunFixture f;
  const std::string name(50000, 'n'), target(50000, 't');
  // The first word holds an equals sign and so defines a macro; the second is a plain word and
  // becomes the target. Both are far longer than any usual fixed buffer.
  std::vector<std::string> arguments{name + "=v", target};
  // Far more arguments than the 254 once taken: the last word is still the target.
  arguments.insert(arguments.begin(), 1000, "-b");
  ParseArguments(f.run, arguments);
  EXPECT_EQ(f.run.ErrorCount, 0u);
  EXPECT_EQ(f.run.TargetName.str(), target);
  const MacroNode* macro = f.run.MacroTable.lookup(name);
  // Must be an ASSERT: the next statement dereferences the pointer.
  ASSERT_NE(macro, nullptr);
  EXPECT_EQ(macro->value(), "v");
}

// A fatal error met while the target runs or [MACROS] is read names the script line, in the
// detail, as a script error there would; a detail the error had stays in front. Its line for
// editors is placed at the first character of that line, numbered from 1.
TEST(RunScript, FatalErrorsNameTheScriptLine) {
  struct {
    const char* name;
    std::string script;
    const char* error;
    std::string detail;
    const char* placeLine;
  } cases[] = {
      {"before the first LF the line is 0, as in script errors",
       "[BUILD]\r<<createfile: out.txt>>\r[out.txt]\rx\r[end]\r", "Disk full error",
       "/work/out.txt; script line 0", "vexor:1:1: error: Disk full error (/work/out.txt)"},
      {"a generated file that cannot be written keeps its own detail",
       "[BUILD]\r\necho a\r\n<<createfile: out.txt>>\r\n[out.txt]\r\nx\r\n[end]\r\n",
       "Disk full error", "/work/out.txt; script line 5",
       "vexor:5:1: error: Disk full error (/work/out.txt)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    // Makes writing out.txt the step that fails; the scripts themselves are well formed.
    f.host.failWrites = true;
    try {
      f.RunProgram(c.script);
      // Reached only when nothing was thrown; without it a run that ends normally would pass the
      // test unnoticed.
      ADD_FAILURE() << "no fatal error";
    } catch (const FatalError& error) {
      // The name and the detail travel apart in the exception. The report joins both, while the
      // editor text leaves out "; script line N", since the line already stands in its prefix.
      EXPECT_EQ(std::string(error.what()), c.error);
      EXPECT_EQ(error.detail(), c.detail);
      EXPECT_EQ(FatalReportText(error),
                "vexor: fatal error: " + std::string(c.error) + " (" + c.detail + ")");
      EXPECT_EQ(FatalEditorText(error), c.placeLine);
    }
  }
}

// Time is cut to whole tenths, never rounded, and a fixed 0 fills the last place: 1250 ms is 12
// tenths, shown as "  1.20", and 61999 ms gives 619 tenths, " 61.90". The field is six characters
// wide, so 1000000 ms, which would need "1000.00", shows six # signs instead.
TEST(PrintSummary, TimeFieldFromTenths) {
  struct {
    std::uint64_t ms;
    const char* field;
  } cases[] = {{0, "  0.00"},     {99, "  0.00"},     {1250, "  1.20"},
               {61999, " 61.90"}, {999999, "999.90"}, {1000000, "######"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    kit::RunFixture f;
    f.run.ProcessCount = 3;
    f.run.ProcessErrorCount = 1;
    PrintSummary(f.run, c.ms);
    EXPECT_EQ(f.out.text, std::string("\r\nvexor [1.0.006] ") + c.field +
                              "s\r\nProcesses Launched :3\r\nProcess Errors     :1\r\n");
  }
}

// COMSPEC names the interpreter; unset or empty, the platform's default stands in for it.
TEST(RunProgram, InterpreterFromComspecOrTheDefault) {
  struct {
    const char* name;
    // An optional, because a variable that is unset and one that is set to nothing are separate
    // cases, even though both must give the same result.
    std::optional<std::string> comspec;
    const char* defaultInterpreter;
    const char* launched;
  } cases[] = {
      {"COMSPEC set", "/bin/bash", "/bin/sh", "/bin/bash /c  echo hi"},
      {"unset: the default", std::nullopt, "/bin/sh", "/bin/sh /c  echo hi"},
      {"empty: the default", "", "/bin/sh", "/bin/sh /c  echo hi"},
      {"unset without a default", std::nullopt, "", " /c  echo hi"},
      {"empty without a default", "", "", " /c  echo hi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    if (c.comspec) f.host.environment["COMSPEC"] = *c.comspec;
    f.host.defaultInterpreter = c.defaultInterpreter;
    f.RunProgram("[BUILD]\r\necho hi\r\n");
    // The launched text is the interpreter, " /c " and the command. Without any interpreter the
    // command is still launched, and its text then begins with the space.
    EXPECT_EQ(f.host.launched, std::vector<std::string>{c.launched});
  }
}

// Every line vexor ends itself ends with the host's line end; a message's own line break stays.
TEST(RunProgram, OwnTextEndsLinesWithTheHostsLineEnd) {
  struct {
    const char* name;
    std::vector<std::string> args;
    // Only the beginning of the output is compared, so the usage screen need not be repeated here
    // in full.
    std::string expected;
  } cases[] = {
      {"banner, message, echo, process error, script error, summary",
       {"-v", "-i"},
       "\nVexor script processor\nA build-script processor for the console\n\n"
       " a\r\nb \n>fail\nProcess Error : /c  fail\nScript Error at line:5\n\tUnknown command\n"
       "\nvexor [1.0.006]   0.00s\nProcesses Launched :1\nProcess Errors     :1\n"},
      {"internal error",
       {"-x"},
       "Internal Error\n\tUnknown command\n\nvexor [1.0.006]   0.00s\n"
       "Processes Launched :0\nProcess Errors     :0\n"},
      {"usage screen", {"-h", "-j:none"}, "\n vexor\n 1.0.006\n\n Usage: vexor [-bjnvis?h]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    f.host.lineEnd = "\n";
    // The single command fails, and -i in the first case lets the run go on to the bogus line.
    // That line is number 5 because the line break inside the message counts as a script line too.
    f.host.exitCodes = {1};
    f.RunProgram("[BUILD]\r\n<< message: a\r\nb >>\r\nfail\r\n<< bogus >>\r\n", c.args);
    EXPECT_EQ(f.out.text.substr(0, c.expected.size()), c.expected);
    // Past the message's own line break, no CR anywhere.
    std::string text = f.out.text;
    // The CR inside the message came from the script and has to survive, so those four characters
    // are taken out before the search for stray CRs. Cases that never print the message skip this.
    if (std::size_t own = text.find("a\r\nb"); own != std::string::npos) text.erase(own, 4);
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
  }
}

// --compdb walks the target as -b would run it: nothing launched, no file written, cd lines
// followed without vexor moving; every compile line becomes an entry. Only the answer reaches Out.
TEST(RunProgram, CompdbWalksTheTargetAndAnswersAlone) {
  // Mixes lines that must give an entry with lines that must not: the cd, createfile, message and
  // @ lines and the final link, which compiles nothing. The ccache line tests a launcher in front
  // of the compiler, a quoted file name and a redirection.
  const std::string script =
      "[BUILD]\r\ngcc -c main.c -o main.o\r\ncd sub\r\n<< createfile: gen.h >>\r\n@x.o x.c\r\n"
      "ccache gcc -O2 -c \"my file.c\" 2>log\r\ncd /abs\r\ncl /c w.cpp\r\ngcc -o app main.o\r\n"
      "<< message: done >>\r\n[gen.h]\r\nint x;\r\n";
  // The directory follows the cd lines: "cd sub" turns /work into /work/sub, and "cd /abs"
  // replaces it. The launcher stays in the command, "2>log" is dropped, and the file name loses
  // its quotes. This string must outlive `cases`, which points into it.
  const std::string json =
      "[\n"
      "  {\n    \"directory\": \"/work\",\n    \"command\": \"gcc -c main.c -o main.o\",\n"
      "    \"file\": \"main.c\"\n  },\n"
      "  {\n    \"directory\": \"/work/sub\",\n"
      "    \"command\": \"ccache gcc -O2 -c \\\"my file.c\\\"\",\n    \"file\": \"my file.c\"\n  "
      "},\n"
      "  {\n    \"directory\": \"/abs\",\n    \"command\": \"cl /c w.cpp\",\n"
      "    \"file\": \"w.cpp\"\n  }\n"
      "]\n";
  struct {
    const char* name;
    std::vector<std::string> args;
    const char* out;
    // Where the answer is expected as a file, or null when it goes to Out.
    const char* file;
  } cases[] = {
      {"to standard output, -v and -i changing nothing",
       {"-v", "--compdb", "-i"},
       json.c_str(),
       nullptr},
      {"to a file after a colon", {"--compdb:db.json"}, "", "/work/db.json"},
      {"to a file after an equals sign", {"--compdb=out/db.json"}, "", "/work/out/db.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    vexor::CaptureSink err;
    f.run.Outputs.ErrorOut = &err;
    EXPECT_EQ(f.RunProgram(script, c.args), 0u);
    EXPECT_EQ(f.out.text, c.out);
    // The script's message is still shown during the walk, but on the error sink, so that Out
    // holds JSON and nothing else.
    EXPECT_EQ(err.text, " done \r\n");
    EXPECT_TRUE(f.host.launched.empty());
    // Checked in both directories, because the createfile line comes after "cd sub" and a wrong
    // write could land in either.
    EXPECT_FALSE(f.host.FileExists("/work/sub/gen.h") || f.host.FileExists("/work/gen.h"));
    EXPECT_EQ(f.host.cwd, "/work");
    if (c.file != nullptr) {
      ASSERT_TRUE(f.host.FileExists(c.file));
      EXPECT_EQ(f.host.files[c.file].content, json);
    }
  }
}

// The compiles of a parallel block are started through the walk and end there at once: each is
// an entry, in the script's order, and nothing is launched.
TEST(RunProgram, CompdbWalksAParallelBlock) {
  kit::RunFixture f;
  // Three compiles with a limit of two: the third gets its turn only if the first two free their
  // slots although no process ever ran for them.
  EXPECT_EQ(f.RunProgram("[BUILD]\r\n<< parallel >>\r\ngcc -c a.c\r\ngcc -c b.c\r\ngcc -c c.c\r\n"
                         "<< endparallel >>\r\ngcc -c d.c\r\n",
                         {"-p:2", "--compdb"}),
            0u);
  std::string files;
  // Collects the file names in the order of the entries. The searched key is 9 characters long, so
  // `at += 9` moves to the value and also makes the next search start past this match. Taking 3
  // characters works because the names all have the form "a.c".
  for (std::size_t at = 0; (at = f.out.text.find("\"file\": \"", at)) != std::string::npos;)
    files += f.out.text.substr(at += 9, 3) + " ";
  EXPECT_EQ(files, "a.c b.c c.c d.c ");
  EXPECT_TRUE(f.host.launched.empty());
}

// The walk writes no command log either.
TEST(RunProgram, CompdbWritesNoCommandLog) {
  kit::RunFixture f;
  f.host.Put("a.c", "");
  EXPECT_EQ(f.RunProgram("[BUILD]\r\n<< commandlog: build.log >>\r\n@a.o a.c\r\n"
                         "gcc -c a.c -o a.o\r\n",
                         {"--compdb"}),
            0u);
  // The entry shows that the walk got past the commandlog line, so the missing log is not merely
  // the result of a run that ended early.
  EXPECT_NE(f.out.text.find("\"file\": \"a.c\""), std::string::npos) << f.out.text;
  EXPECT_FALSE(f.host.FileExists("/work/build.log"));
  EXPECT_TRUE(f.host.launched.empty());
}

// A question's run that meets an error says so on standard error only, writes no half answer
// and ends with a non-zero status.
TEST(RunProgram, AQuestionsErrorsGoToStandardError) {
  struct {
    const char* name;
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {"compdb with a script error",
       {"--compdb:db.json"},
       "Script Error at line:3\r\n\tUnknown command\r\n"},
      {"targets with an unknown option",
       {"--targets", "-x"},
       "Internal Error\r\n\tUnknown command\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    vexor::CaptureSink err;
    f.run.Outputs.ErrorOut = &err;
    // The gcc line before the bogus one would give a valid entry, so the empty Out and the missing
    // db.json show that a partial answer is held back. The status is the error count, one in both
    // cases.
    EXPECT_EQ(f.RunProgram("[BUILD]\r\ngcc -c a.c\r\n<< bogus >>\r\n", c.args), 1u);
    EXPECT_EQ(f.out.text, "");
    EXPECT_EQ(err.text, c.err);
    EXPECT_FALSE(f.host.FileExists("/work/db.json"));
  }
}

// An interrupted command ends the run: nothing after it runs, the generated files that are not
// kept are deleted as at a normal end, and no summary is printed.
TEST(RunProgram, InterruptionDeletesGeneratedFilesAndSkipsTheSummary) {
  kit::RunFixture f;
  f.host.Put("vexor",
             "[BUILD]\r\n<<createfile: gen.txt>>\r\n<<createfile: kept.txt, keep>>\r\n"
             "first\r\nsecond\r\n[gen.txt]\r\ng\r\n[kept.txt]\r\nk\r\n");
  // Counts launches from 1, so "first" is the command interrupted.
  f.host.interruptAtLaunch = 1;
  // Calls the free function, with the script stored as "vexor" above; with no arguments that is
  // the script the run loads, and its [BUILD] section the target.
  EXPECT_THROW(RunProgram(f.run, {}), Interrupted);
  // The interrupted command is itself recorded as launched; a second entry would mean the run went
  // on.
  EXPECT_EQ(f.host.launched.size(), 1u);
  EXPECT_FALSE(f.host.FileExists("gen.txt"));
  EXPECT_TRUE(f.host.FileExists("kept.txt"));
  EXPECT_EQ(f.out.text, "");
}

// --trace and --timings let the run go on and write their files at its end however it ends:
// named from the directory the run started in, whatever cd lines did since.
TEST(RunProgram, TimelineFilesAreWrittenAtTheRunsEnd) {
  struct {
    const char* name;
    const char* script;
    std::vector<std::string> args;
    // The launch to interrupt, counted from 1; 0 means none.
    std::size_t interruptAtLaunch;
    // Serves twice: as the exit code of the command and as the status expected from the run. For
    // the interruption it is not compared, since no status is returned. The last row expects 1,
    // not 2, although both of its options lack a file name.
    std::uint32_t status;
    // False for a question too: --targets suppresses the timeline files even though it comes after
    // the options that name them.
    bool written;
  } cases[] = {
      {"a run", "[BUILD]\r\necho hi\r\n", {"--trace:t.json", "--timings=t.html"}, 0, 0, true},
      {"the target named",
       "[lib]\r\necho hi\r\n",
       {"--trace=t.json", "--timings:t.html", "lib"},
       0,
       0,
       true},
      {"a failed command",
       "[BUILD]\r\nfail\r\n",
       {"--timings:t.html", "--trace:t.json"},
       0,
       1,
       true},
      {"after a cd line",
       "[BUILD]\r\ncd sub\r\necho hi\r\n",
       {"--trace:t.json", "--timings:t.html"},
       0,
       0,
       true},
      {"an interruption",
       "[BUILD]\r\necho a\r\necho b\r\n",
       {"--trace:t.json", "--timings:t.html"},
       1,
       0,
       true},
      {"a question",
       "[BUILD]\r\necho hi\r\n",
       {"--trace:t.json", "--timings:t.html", "--targets"},
       0,
       0,
       false},
      {"no file named", "[BUILD]\r\necho hi\r\n", {"--trace:", "--timings"}, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    // Gives "cd sub" a directory to enter, so that a name resolved too late would end up in
    // /work/sub.
    f.host.directories.insert("/work/sub");
    f.host.exitCodes = {c.status};
    f.host.interruptAtLaunch = c.interruptAtLaunch;
    // A clock that does not start at zero shows whether the trace counts from the start of the
    // run: the target's span must begin at 0, not at 40000.
    f.host.milliseconds = 40;
    if (c.interruptAtLaunch != 0) {
      f.host.Put("vexor", c.script);
      EXPECT_THROW(RunProgram(f.run, c.args), Interrupted);
    } else {
      EXPECT_EQ(f.RunProgram(c.script, c.args), c.status);
    }
    // An ASSERT, since the content of both files is read and parsed further down.
    ASSERT_EQ(f.host.files.count("/work/t.json") == 1, c.written);
    ASSERT_EQ(f.host.files.count("/work/t.html") == 1, c.written);
    EXPECT_EQ(f.host.files.count("/work/sub/t.json"), 0u);
    if (!c.written) continue;
    EXPECT_TRUE(f.host.files["/work/t.html"].content.starts_with("<!DOCTYPE html>"));
    // The target's run is the one span the driver itself notes.
    const nlohmann::json trace = nlohmann::json::parse(f.host.files["/work/t.json"].content);
    std::vector<std::string> spans;
    for (const nlohmann::json& event : trace.at("traceEvents")) {
      if (event.at("ph") == "X" && event.at("cat") == "target") {
        spans.push_back(event.at("name").get<std::string>() + " " +
                        std::to_string(event.at("ts").get<int>()) + "+" +
                        std::to_string(event.at("dur").get<int>()));
      }
    }
    // Relies on the table: the one case that names a target puts "lib" last.
    const std::string target = c.args.back() == "lib" ? "[lib]" : "[BUILD]";
    // Trace times are in microseconds and the host's clock is in milliseconds. If the clock ended
    // at 45, the span would have to read "[BUILD] 0+5000".
    const std::uint64_t ran = (f.host.milliseconds - 40) * 1000;
    EXPECT_EQ(spans, std::vector<std::string>{target + " 0+" + std::to_string(ran)});
  }
}

// Every command of the run is one event of the trace, with the time it really ran, the slot it
// ran in, its line and output; a call is a span, and so is a wait in a block.
TEST(RunProgram, TheTraceHoldsEveryCommandAsItRan) {
  kit::RunFixture f;
  // Milliseconds for the commands in launch order: cc a, cc b, link. The second outlasts nothing,
  // so it finishes before the first although it started in the same block.
  f.host.durations = {30, 10, 5};
  // cc b fails with 2, and -i keeps the run going so that the link is still reached.
  f.host.exitCodes = {0, 2, 0};
  f.RunProgram(
      "[BUILD]\r\n<< parallel >>\r\n@a.o\r\ncc a\r\ncc b\r\n<< endparallel >>\r\n"
      "#lib\r\n[lib]\r\nlink\r\n",
      {"-i", "-p:2", "--trace:t.json"});
  const nlohmann::json trace = nlohmann::json::parse(f.host.files["/work/t.json"].content);
  std::vector<std::string> commands, spans;
  for (const nlohmann::json& event : trace.at("traceEvents")) {
    // Other kinds of event are passed over before their fields are read, because at() throws when
    // a key is absent.
    if (event.at("ph") != "X") continue;
    if (event.at("cat") == "command") {
      const nlohmann::json& args = event.at("args");
      commands.push_back(args.at("command").get<std::string>() + " " +
                         std::to_string(event.at("ts").get<int>()) + "+" +
                         std::to_string(event.at("dur").get<int>()) + " slot " +
                         std::to_string(event.at("tid").get<int>()) + " line " +
                         std::to_string(args.at("script line").get<int>()) + " [" +
                         args.at("output").get<std::string>() + "] exit " +
                         std::to_string(args.at("exit code").get<int>()));
    } else {
      spans.push_back(event.at("name").get<std::string>());
    }
  }
  // Both compiles start at 0 in separate slots, and the link waits for the slower one: 30 ms puts
  // it at 30000, back in slot 1. The events keep the script's order although cc b ended first. The
  // "@a.o" line gives its output to cc a alone; cc b has none.
  EXPECT_EQ(commands, (std::vector<std::string>{"cc a 0+30000 slot 1 line 4 [a.o] exit 0",
                                                "cc b 0+10000 slot 2 line 5 [] exit 2",
                                                "link 30000+5000 slot 1 line 9 [] exit 0"}));
  // [BUILD] encloses the others yet stands first, although it ends last. The block contributes two
  // waits, and [lib] comes from the "#lib" call.
  EXPECT_EQ(spans, (std::vector<std::string>{"[BUILD]", "wait", "wait", "[lib]"}));
}

// A timeline file that cannot be written is fatal at a run's normal end; on the way out of an
// interruption it is told on standard error and the interruption goes on.
TEST(RunProgram, ATimelineFileThatCannotBeWritten) {
  {
    kit::RunFixture f;
    f.host.Put("vexor", "[BUILD]\r\necho hi\r\n");
    f.host.failWrites = true;
    // Nothing in this script writes a file, so the error can only come from the trace written at
    // the end.
    EXPECT_EQ(kit::FatalName([&] { RunProgram(f.run, {"--trace:t.json"}); }), "Disk full error");
  }
  {
    kit::RunFixture f;
    kit::LineSink notices;
    f.run.Outputs.Notices = &notices;
    f.host.Put("vexor", "[BUILD]\r\necho hi\r\n");
    f.host.failWrites = true;
    f.host.interruptAtLaunch = 1;
    EXPECT_THROW(RunProgram(f.run, {"--timings:t.html"}), Interrupted);
    // The notice carries the full path, and the exception that leaves the run is still
    // Interrupted, not the fatal error.
    EXPECT_EQ(notices.text, "vexor: fatal error: Disk full error (/work/t.html)\n");
  }
}

}  // namespace
}  // namespace vexor

namespace vexor {
namespace {

// -p wins over VEXOR_JOBS so completely that a bad value there goes unnoticed: "oops" with a plain
// -p gives 4. An empty VEXOR_JOBS is an error, unlike an empty COMSPEC, which counts as unset. A
// huge number is first cut to 1000000 and then to what the host can run, which is why the notice
// names 1000000.
TEST(JobLimit, FromTheOptionTheEnvironmentOrTheProcessors) {
  struct {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> jobs;  // VEXOR_JOBS
    std::size_t limit;                // 0: the run stops with "Bad job count"
    const char* notice = "";
  } cases[] = {
      {"one per processor by default", {}, std::nullopt, 4},
      {"-p alone", {"-p"}, std::nullopt, 4},
      {"-p:N", {"-p:3"}, std::nullopt, 3},
      {"-pN", {"-P12"}, std::nullopt, 12},
      {"VEXOR_JOBS", {}, "2", 2},
      {"-p overrides VEXOR_JOBS", {"-p:5"}, "2", 5},
      {"-p alone overrides it too", {"-p"}, "oops", 4},
      {"clamped to what the process can run",
       {"-p:99999999999"},
       std::nullopt,
       16,
       "vexor: job count 1000000 lowered to 16, the most commands this process can run at once"},
      {"-p:0", {"-p:0"}, std::nullopt, 0, "vexor: error: bad job count in '-p:0'"},
      {"-p: without a number", {"-p:"}, std::nullopt, 0, "vexor: error: bad job count in '-p:'"},
      {"-p with letters", {"-p:4x"}, std::nullopt, 0, "vexor: error: bad job count in '-p:4x'"},
      {"-p with a sign", {"-p:-2"}, std::nullopt, 0, "vexor: error: bad job count in '-p:-2'"},
      {"VEXOR_JOBS not a number",
       {},
       "four",
       0,
       "vexor: error: bad job count in VEXOR_JOBS='four'"},
      {"VEXOR_JOBS empty", {}, "", 0, "vexor: error: bad job count in VEXOR_JOBS=''"},
      {"VEXOR_JOBS zero", {}, "0", 0, "vexor: error: bad job count in VEXOR_JOBS='0'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::RunFixture f;
    CaptureSink notices;
    f.run.Outputs.Notices = &notices;
    // Above every valid count in the table except the huge one, so that case alone is lowered and
    // gives a notice.
    f.host.maxRunning = 16;
    if (c.jobs) f.host.environment["VEXOR_JOBS"] = *c.jobs;
    std::uint32_t status = f.RunProgram("[BUILD]\r\n", c.args);
    if (c.limit == 0) {
      EXPECT_EQ(status, 1u);
      const std::string report = "Internal Error\r\n\tBad job count\r\n";
      // Compared as a prefix, because the closing summary follows the report.
      EXPECT_EQ(f.out.text.substr(0, report.size()), report);
    } else {
      EXPECT_EQ(status, 0u);
      EXPECT_EQ(f.run.Running.JobLimit, c.limit);
    }
    EXPECT_EQ(notices.text, c.notice);
  }
}

// Counting processors is put off while the count cannot matter. With a bound of 16 and at most 16
// commands at once, no count could need lowering, so it waits for the first parallel block. A
// bound of 32 might need the notice, so the count is taken at the start; a bound of 0 means
// unknown and is handled the same way.
TEST(JobLimit, TheProcessorsAreCountedAtTheFirstBlockWhenNoCountCouldPassTheMost) {
  struct {
    const char* name;
    std::size_t bound;  // what ProcessorBound answers
    std::size_t processors;
    // The limit after a run without a block; kProcessorsUnread marks a count that has not been
    // taken yet.
    std::size_t limitAfterAnEmptyRun;
    const char* notice = "";
  } cases[] = {
      {"bound within the most: counted later", 16, 4, RunningCommands::kProcessorsUnread},
      {"bound past the most: counted now", 32, 4, 4},
      {"counted now and lowered", 32, 20, 16,
       "vexor: job count 20 lowered to 16, the most commands this process can run at once"},
      {"no bound known: counted now", 0, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same host is tried without a block and with an empty one, since entering a block is what
    // triggers the delayed count.
    for (bool block : {false, true}) {
      kit::RunFixture f;
      CaptureSink notices;
      f.run.Outputs.Notices = &notices;
      f.host.maxRunning = 16;
      f.host.processorBound = c.bound;
      f.host.processors = c.processors;
      const char* script =
          block ? "[BUILD]\r\n<< parallel >>\r\n<< endparallel >>\r\n" : "[BUILD]\r\n";
      EXPECT_EQ(f.RunProgram(script, {}), 0u);
      // After a block the count has been taken in every case and is held to the most: 20
      // processors give 16, 4 stay 4.
      EXPECT_EQ(f.run.Running.JobLimit,
                block ? std::min<std::size_t>(c.processors, 16) : c.limitAfterAnEmptyRun);
      // The notice is the same with and without a block, so a count taken at the start must not be
      // announced again when the block is entered.
      EXPECT_EQ(notices.text, c.notice);
    }
  }
}

}  // namespace
}  // namespace vexor
