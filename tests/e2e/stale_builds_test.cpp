// Builds that are never stale, each as a sequence of runs in one directory: a header named only
// by the compiler's depfile, a command that changed, and the output of a failed command.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

/// Runs the steps in one directory, each after the one before, and checks each one's status and
/// the files of its `after`;
/// returns the outcomes, the directory removed.
std::vector<Outcome> RunSteps(std::vector<Case> steps) {
  std::vector<Outcome> outcomes;
  std::string dir;
  for (Case& step : steps) {
    SCOPED_TRACE(step.name);
    // File times come from a coarse clock (a tick of 4 ms here): a file a step writes must not
    // share its time with one the step before wrote, or "newer" would be a race.
    if (!dir.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    step.dir = dir;
    Outcome o = RunCase(step);
    dir = o.dir;
    EXPECT_EQ(o.status, step.status) << "stderr: " << o.err;
    for (const Expect& e : step.after) {
      std::ifstream file(fs::path(dir) / e.name, std::ios::binary);
      EXPECT_EQ(file.good(), e.content.has_value()) << e.name;
      if (file && e.content) {
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), *e.content) << e.name;
      }
    }
    outcomes.push_back(std::move(o));
  }
  std::error_code ignored;
  if (!dir.empty()) fs::remove_all(dir, ignored);
  return outcomes;
}

/// `text` with LF line ends: the Windows build ends its lines with CR LF.
std::string Unix(const std::string& text) {
  std::string unix;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) unix += text[i];
  }
  return unix;
}

/// The summary's process counts: what ran, told the same way by either shell.
std::string Counts(const Outcome& o) {
  const std::size_t at = o.out.find("Processes Launched :");
  return Unix(at == std::string::npos ? o.out : o.out.substr(at));
}
std::string Counts(unsigned processes, unsigned errors) {
  return "Processes Launched :" + std::to_string(processes) +
         "\nProcess Errors     :" + std::to_string(errors) + "\n";
}

std::string Err(const Outcome& o) {
  return Unix(o.err);
}

// The compile writes main.o and a depfile naming the header main.c includes; the script names
// no header at all.
const std::string kDepfileScript =
    "[BUILD]\r\n<< depfile: main.d >>\r\n@main.o main.c\r\n"
    "echo main.o: main.c a.h>main.d&& echo object>main.o\r\n";

TEST(StaleBuilds, AHeaderNamedByTheDepfileRebuildsItsObject) {
  const std::vector<File> sources = {{"main.c", "int main(void) { return 0; }\n"},
                                     {"a.h", "#define A 1\n"}};
  const std::vector<Outcome> o = RunSteps({
      {.name = "first build", .script = kDepfileScript, .files = sources},
      {.name = "nothing changed", .script = kDepfileScript},
      {.name = "the header changed",
       .script = kDepfileScript,
       .files = {{"a.h", "#define A 2\n"}},
       .env = {"VEXOR_EXPLAIN=1"}},
  });
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(Counts(o[0]), Counts(1, 0));
  EXPECT_EQ(Counts(o[1]), Counts(0, 0));
  EXPECT_EQ(Counts(o[2]), Counts(1, 0));
  EXPECT_EQ(Err(o[2]).rfind("vexor explain: main.o: building, its depfile's prerequisite a.h (", 0),
            0u)
      << Err(o[2]);
}

TEST(StaleBuilds, AMissingDepfileOrHeaderRebuilds) {
  const std::vector<Outcome> o = RunSteps({
      {.name = "first build", .script = kDepfileScript, .files = {{"main.c", ""}, {"a.h", ""}}},
      {.name = "the depfile is gone",
       .script = "[BUILD]\r\n<< depfile: gone.d >>\r\n@main.o main.c\r\necho object>main.o\r\n",
       .env = {"VEXOR_EXPLAIN=1"}},
      {.name = "the header is gone",
       .script = "[BUILD]\r\n" + std::string(WindowsMode() ? "del a.h\r\n" : "rm a.h\r\n") +
                 "<< depfile: main.d >>\r\n@main.o main.c\r\necho object>main.o\r\n",
       .env = {"VEXOR_EXPLAIN=1"}},
  });
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(Counts(o[1]), Counts(1, 0));
  EXPECT_EQ(Err(o[1]), "vexor explain: main.o: building, its depfile gone.d is missing\n");
  EXPECT_EQ(Counts(o[2]), Counts(2, 0));
  EXPECT_EQ(Err(o[2]),
            "vexor explain: main.o: building, its depfile's prerequisite a.h is missing\n");
}

// Each depfile is looked at without waiting: a FIFO nobody writes, a device that never ends and a
// file past the bound build the object, with the notice naming them (and, with the command log,
// are not recorded after the compile either); the null device lists nothing.
TEST(StaleBuilds, ADepfileThatIsNoRegularFileBuildsWithANotice) {
  if (WindowsMode()) GTEST_SKIP() << "FIFOs, /dev/zero and truncate are POSIX's";
  struct Row {
    const char* name;
    std::string make;  ///< the command line that makes the depfile, or ""
    std::string depfile;
    bool builds;
  };
  const Row rows[] = {
      {"a FIFO nobody writes", "mkfifo d.d\r\n", "d.d", true},
      {"a device that never ends", "", "/dev/zero", true},
      {"a file past 64 MiB", "truncate -s 67108865 d.d\r\n", "d.d", true},
      {"the null device lists nothing", "", "/dev/null", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string script =
        "[BUILD]\r\n<< commandlog: build.log >>\r\n" + row.make +
        "touch -d \"2020-01-01 00:00:01\" main.c\r\ntouch -d \"2020-01-01 00:00:05\" main.o\r\n"
        "<< depfile: " +
        row.depfile + " >>\r\n@main.o main.c\r\necho built\r\n";
    const std::vector<Outcome> o = RunSteps({{.name = row.name, .script = script}});
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].out.find("built\n") != std::string::npos, row.builds) << o[0].out;
    EXPECT_EQ(Err(o[0]), row.builds
                             ? "vexor: depfile " + row.depfile +
                                   ": not a regular file of at most 64 MiB; building main.o\n"
                             : "");
  }
}

const std::string kLogScript =
    "[BUILD]\r\n<< commandlog: build.log >>\r\n@out.txt in.txt\r\necho $(MODE)>out.txt\r\n";

TEST(StaleBuilds, AChangedCommandRebuildsWithTheCommandLog) {
  const std::vector<Outcome> o = RunSteps({
      {.name = "release build",
       .script = kLogScript,
       .args = {"MODE=release"},
       .files = {{"in.txt", ""}}},
      {.name = "release again", .script = kLogScript, .args = {"MODE=release"}},
      {.name = "debug", .script = kLogScript, .args = {"MODE=debug"}, .env = {"VEXOR_EXPLAIN=1"}},
      {.name = "-n shows the change and writes no record",
       .script = kLogScript,
       .args = {"-n", "MODE=release"}},
      {.name = "release once more", .script = kLogScript, .args = {"MODE=release"}},
  });
  ASSERT_EQ(o.size(), 5u);
  EXPECT_EQ(Counts(o[0]), Counts(1, 0));
  EXPECT_EQ(Counts(o[1]), Counts(0, 0));
  EXPECT_EQ(Counts(o[2]), Counts(1, 0));
  EXPECT_EQ(Err(o[2]), "vexor explain: out.txt: building, its command changed\n");
  EXPECT_NE(o[3].out.find(">echo release>out.txt"), std::string::npos) << o[3].out;
  EXPECT_EQ(Counts(o[4]), Counts(1, 0));
}

// A command that runs every time (its output is never made) comes first, so that each run
// appends to the log; x.txt's last record holds the same command as the one before it.
const std::string kTornLogScript =
    "[BUILD]\r\n<< commandlog: build.log >>\r\n@always.txt in.txt\r\necho always\r\n"
    "@x.txt in.txt\r\necho>x.txt a b\r\n";

TEST(StaleBuilds, ALogRecordCutShortNeverCountsAndTwoRunsDecideAlike) {
  Outcome built =
      RunCase({.name = "first build", .script = kTornLogScript, .files = {{"in.txt", "1"}}});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  built = RunCase({.name = "the input changed",
                   .script = kTornLogScript,
                   .files = {{"in.txt", "2"}},
                   .dir = built.dir});
  ASSERT_EQ(Counts(built), Counts(2, 0));
  std::ifstream file(fs::path(built.dir) / "build.log", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  file.close();
  ASSERT_EQ(log.back(), '\n');
  const std::size_t lastRecord = log.rfind('\n', log.size() - 2) + 1;
  ASSERT_NE(log.find("/x.txt\t", lastRecord), std::string::npos) << log;
  ASSERT_TRUE(log.ends_with("\techo>x.txt a b\n")) << log;
  // Every cut inside the last record, its line end lost: the record before it decides, in the
  // run that finds the cut and in the one after it, whose log that run has appended to.
  for (std::size_t cut = lastRecord + 1; cut < log.size(); ++cut) {
    SCOPED_TRACE("the log cut after " + std::to_string(cut - lastRecord) +
                 " bytes of its last "
                 "record");
    Case run{.name = "after the cut",
             .script = kTornLogScript,
             .files = {{"build.log", log.substr(0, cut)}},
             .dir = built.dir,
             .env = {"VEXOR_EXPLAIN=1"}};
    const Outcome first = RunCase(run);
    run.files.clear();
    const Outcome second = RunCase(run);
    EXPECT_EQ(Counts(first), Counts(1, 0)) << Err(first);
    EXPECT_EQ(Counts(second), Counts(1, 0)) << Err(second);
    EXPECT_EQ(Err(first), Err(second));
  }
  std::error_code ignored;
  fs::remove_all(built.dir, ignored);
}

const std::string kFailScript = "[BUILD]\r\n@out.txt in.txt\r\necho bad>out.txt&& exit 3\r\n";

TEST(StaleBuilds, TheOutputOfAFailedCommandIsBuiltAgain) {
  const std::string notice =
      "vexor: out.txt: its command failed; it is dated back so that the next run builds it "
      "again\n";
  const std::vector<Outcome> o = RunSteps({
      {.name = "the command fails", .script = kFailScript, .status = 1, .files = {{"in.txt", ""}}},
      {.name = "the next run builds it again", .script = kFailScript, .status = 1},
      {.name = "-i: the run goes on, the output still counts as not made",
       .script = kFailScript + "@out.txt in.txt\r\necho again\r\n",
       .args = {"-i"}},
  });
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(Counts(o[0]), Counts(1, 1));
  EXPECT_EQ(Err(o[0]), notice);
  EXPECT_EQ(Counts(o[1]), Counts(1, 1));
  EXPECT_EQ(Err(o[1]), notice);
  EXPECT_EQ(Counts(o[2]), Counts(2, 1));
}

// A depfile directive belongs to the next dependency line of its target, with a loop between
// them or not: before a loop it is taken by the line in the loop's first pass, and one given in
// a loop's last pass is taken by the first line after the loop.
TEST(StaleBuilds, ADepfileIsTakenAcrossALoop) {
  const std::string make = "[BUILD]\r\necho h>h.h\r\necho x: h.h>d.d\r\n";
  const std::vector<Outcome> o = RunSteps({
      {.name = "the source", .script = "[BUILD]\r\n", .files = {{"a.c", "c"}}},
      {.name = "the object", .script = "[BUILD]\r\necho o>a.o\r\n"},
      {.name = "a newer header in the depfile", .script = make},
      {.name = "the depfile before the loop",
       .script = "[BUILD]\r\n<< depfile: d.d >>\r\n<< foreach: L >>\r\n@$(%).o $(%).c\r\n"
                 "echo n>$(%).o\r\n<< endfor >>\r\n",
       .args = {"L=a"},
       .env = {"VEXOR_EXPLAIN=1"}},
      {.name = "the header newer again", .script = make},
      {.name = "the depfile in the loop's last pass",
       .script = "[BUILD]\r\n<< foreach: L >>\r\n<< depfile: d.d >>\r\n<< endfor >>\r\n"
                 "@a.o a.c\r\necho n>a.o\r\n",
       .args = {"L=x a"},
       .env = {"VEXOR_EXPLAIN=1"}},
  });
  ASSERT_EQ(o.size(), 6u);
  for (std::size_t step : {3u, 5u}) {
    SCOPED_TRACE(step);
    EXPECT_EQ(Counts(o[step]), Counts(1, 0));
    EXPECT_EQ(
        Err(o[step]).rfind("vexor explain: a.o: building, its depfile's prerequisite h.h (", 0), 0u)
        << Err(o[step]);
  }
}

// The command log keeps how long each command ran; the next build of a block starts the longest
// commands first, wherever they stand in the script. Two run at once, so the order within the
// first two starts is the system's: what is certain is the one left for the third slot.
TEST(CommandLog, TheLongestLoggedCommandStartsFirst) {
  if (WindowsMode()) GTEST_SKIP() << "POSIX shell";
  std::string script = "[BUILD]\r\n<< commandlog: build.log >>\r\n<< parallel >>\r\n";
  for (const auto& [name, seconds] : {std::pair{"a", "0.05"}, {"b", "0.1"}, {"c", "0.4"}}) {
    script += std::string("@") + name + ".txt\r\necho " + name + " >> order.txt; sleep " + seconds +
              "; echo > " + name + ".txt\r\n";
  }
  script += "<< endparallel >>\r\n[clean]\r\nrm -f a.txt b.txt c.txt order.txt\r\n";
  std::string dir;
  // The command that started last in a build of the block.
  auto lastStarted = [&](const std::vector<std::string>& args) {
    if (!dir.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Outcome o = RunCase({.name = "build", .script = script, .args = args, .dir = dir});
    dir = o.dir;
    EXPECT_EQ(o.status, 0) << o.err;
    std::ifstream order(fs::path(dir) / "order.txt");
    std::string line, last;
    while (std::getline(order, line))
      last = line;
    return last;
  };
  EXPECT_EQ(lastStarted({"-p:2"}), "c");  // no durations yet: script order
  lastStarted({"clean"});
  EXPECT_EQ(lastStarted({"-p:2"}), "a");  // the shortest logged is left for last
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

// An output that is the line's only word has nothing newer to be built by: dated back after a
// failure (or an interruption), it counts as missing until its command succeeds; in a block too.
TEST(StaleBuilds, AFailedOutputWithoutInputsIsBuiltAgain) {
  for (const bool inBlock : {false, true}) {
    SCOPED_TRACE(inBlock ? "in a block" : "alone");
    const std::string open = inBlock ? "[BUILD]\r\n<< parallel >>\r\n" : "[BUILD]\r\n";
    const std::string close = inBlock ? "<< endparallel >>\r\n" : "";
    const std::string failing = open + "@out.txt\r\necho half>out.txt&& exit 3\r\n" + close;
    const std::string fixed = open + "@out.txt\r\necho whole>out.txt\r\n" + close;
    const std::vector<Outcome> o = RunSteps({
        {.name = "the command fails", .script = failing, .status = 1},
        {.name = "the next run builds it again", .script = fixed, .env = {"VEXOR_EXPLAIN=1"}},
        {.name = "then it is up to date", .script = fixed, .env = {"VEXOR_EXPLAIN=1"}},
    });
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(Counts(o[0]), Counts(1, 1));
    EXPECT_EQ(Counts(o[1]), Counts(1, 0));
    EXPECT_EQ(Err(o[1]), "vexor explain: out.txt: building, its last command failed\n");
    EXPECT_EQ(Counts(o[2]), Counts(0, 0));
    EXPECT_NE(Err(o[2]).find("out.txt: up to date"), std::string::npos) << Err(o[2]);
  }
}

}  // namespace
}  // namespace e2e
