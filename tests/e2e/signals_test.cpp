// Signals end to end on POSIX, with real sessions and process groups: an interrupted run passes
// the signal to the command's processes once, deletes its generated files, says so on standard
// error and dies by the same signal; a command's own broken pipe still ends it by SIGPIPE. Also
// what needs a real process beside vexor or a real deep directory: named pipes as the script or
// as a generated file, generated files past PATH_MAX.

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A fresh directory holding `script` as the file "vexor"; removed at the end.
struct Workspace {
  explicit Workspace(const std::string& script) {
    std::string pattern = (fs::temp_directory_path() / "vexor-signals-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
    std::ofstream(dir / "vexor", std::ios::binary) << script;
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path dir;
};

enum class Terminal { kNone, kPty };

struct Launch {
  Terminal terminal = Terminal::kNone;
  bool viaShell = false;  ///< vexor started by `sh -c 'vexor; ...'`, so that it leads no group
  bool ignorePipe = false;
  std::vector<std::string> args = {};  ///< after the program name
};

/// vexor started in a session of its own (or of its calling shell), stdout and stderr to files.
class Started {
 public:
  Started(const Workspace& w, const Launch& how) : viaShell_(how.viaShell) {
    std::string binary = VEXOR_BINARY;
    std::vector<std::string> args;
    if (how.viaShell) {
      args = {"/bin/sh", "-c", "'" + binary + "'; echo $? > caller.txt"};
    } else {
      args = {binary};
    }
    args.insert(args.end(), how.args.begin(), how.args.end());
    std::vector<char*> argv = NullTerminated(args);
    std::vector<std::string> env{"COMSPEC=/bin/sh", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp = NullTerminated(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, w.dir.c_str());
    std::string slave;
    if (how.terminal == Terminal::kPty) {
      master_ = posix_openpt(O_RDWR | O_NOCTTY);
      grantpt(master_);
      unlockpt(master_);
      slave = ptsname(master_);
      // Opened by the new session's leader: it becomes the controlling terminal.
      posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR, 0);
    } else {
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    if (how.ignorePipe) sigaction(SIGPIPE, &ignore, &saved);
    int rc = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    if (how.ignorePipe) sigaction(SIGPIPE, &saved, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) pid_ = -1;
  }
  ~Started() {
    if (pid_ > 0 && !waited_) {
      kill(-pid_, SIGKILL);
      Wait();
    }
    if (master_ >= 0) close(master_);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  pid_t pid() const { return pid_; }
  /// The pid of vexor itself: the session leader, or the calling shell's child.
  pid_t VexorPid() const {
    if (!viaShell()) return pid_;
    for (int i = 0; i < 100; ++i) {
      std::string children =
          ReadFile("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
      if (!children.empty()) return std::stoi(children);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  bool viaShell() const { return viaShell_; }
  void Type(const std::string& keys) const {
    if (write(master_, keys.data(), keys.size()) < 0) ADD_FAILURE() << "no write to the pty";
  }
  /// The raw wait status of the session's first process.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool waited_ = false;
  bool viaShell_;
};

std::string SignalName(int signal) {
  return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

/// Waits up to ten seconds for `path` to hold a line.
bool AwaitLine(const fs::path& path) {
  for (int i = 0; i < 500; ++i) {
    std::string text = ReadFile(path);
    if (!text.empty() && text.back() == '\n') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

/// True while `pid` runs: a zombie waiting for its reaper has ended.
bool Running(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

bool EndsWithin(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 50; ++i) {
    if (!Running(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The command: a shell whose child (the sleep, its pid in sleep.pid) runs long, with more work
// after it that must never run; then a line that must not run either.
const std::string kScript =
    "[BUILD]\r\n<<createfile: gen.txt>>\r\n<<createfile: kept.txt, keep>>\r\n"
    "sh -c 'echo $$ > sleep.pid; exec sleep 30'; echo after > after.txt\r\n"
    "echo next > next.txt\r\n[gen.txt]\r\ngenerated\r\n[kept.txt]\r\nkept\r\n";

/// How the signal reaches the run.
enum class Sender {
  kTerminal,    ///< Ctrl-C typed on the controlling terminal: the foreground group gets SIGINT
  kGroup,       ///< kill(-group): vexor's whole process group
  kVexorAlone,  ///< kill(pid) of vexor alone (a CI runner's timeout, `kill PID`)
};

struct InterruptCase {
  std::string name;
  Launch launch;
  Sender sender;
  int signal;
  /// False where the terminal gives no way to reach the sleep: vexor shares its caller's group.
  bool sleepEnds = true;
};

const std::vector<InterruptCase> kInterruptCases = {
    {"no terminal, SIGINT to the group", {}, Sender::kGroup, SIGINT},
    {"no terminal, SIGTERM to vexor alone", {}, Sender::kVexorAlone, SIGTERM},
    {"no terminal, SIGHUP to vexor alone", {}, Sender::kVexorAlone, SIGHUP},
    {"no terminal, vexor leads no group, SIGTERM to vexor alone",
     {.viaShell = true},
     Sender::kVexorAlone,
     SIGTERM},
    {"terminal, Ctrl-C", {.terminal = Terminal::kPty}, Sender::kTerminal, SIGINT},
    {"terminal, SIGTERM to vexor alone",
     {.terminal = Terminal::kPty},
     Sender::kVexorAlone,
     SIGTERM},
    {"terminal, SIGHUP to the group", {.terminal = Terminal::kPty}, Sender::kGroup, SIGHUP},
    {"terminal, vexor leads no group, Ctrl-C",
     {.terminal = Terminal::kPty, .viaShell = true},
     Sender::kTerminal,
     SIGINT},
    {"terminal, vexor leads no group, SIGTERM to vexor alone",
     {.terminal = Terminal::kPty, .viaShell = true},
     Sender::kVexorAlone,
     SIGTERM,
     false},
};

TEST(Signals, InterruptedRunCleansUpAndDiesByTheSignal) {
  if (WindowsMode()) GTEST_SKIP() << "POSIX signals";
  for (const InterruptCase& c : kInterruptCases) {
    SCOPED_TRACE(c.name);
    Workspace w(kScript);
    Started run(w, c.launch);
    ASSERT_GT(run.pid(), 0);
    ASSERT_TRUE(AwaitLine(w.dir / "sleep.pid")) << ReadFile(w.dir / "err.txt");
    pid_t sleep = std::stoi(ReadFile(w.dir / "sleep.pid"));
    pid_t vexor = run.VexorPid();
    ASSERT_GT(vexor, 0);
    switch (c.sender) {
      case Sender::kTerminal:
        run.Type("\x03");
        break;
      case Sender::kGroup:
        kill(-getpgid(vexor), c.signal);
        break;
      case Sender::kVexorAlone:
        kill(vexor, c.signal);
        break;
    }
    int status = run.Wait();
    std::string err = ReadFile(w.dir / "err.txt");
    // A calling shell may add its own words after vexor's line.
    std::string line = "vexor: interrupted by " + SignalName(c.signal) + "\n";
    EXPECT_EQ(err.substr(0, line.size()), line);
    if (c.launch.viaShell && c.sender == Sender::kVexorAlone) {
      // The caller was not hit: it ran on and saw vexor die by the signal.
      ASSERT_TRUE(WIFEXITED(status)) << "caller ended by signal " << WTERMSIG(status);
      EXPECT_EQ(ReadFile(w.dir / "caller.txt"), std::to_string(128 + c.signal) + "\n");
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), c.signal);
    }
    EXPECT_FALSE(fs::exists(w.dir / "gen.txt"));
    EXPECT_EQ(ReadFile(w.dir / "kept.txt"), "kept\r\n");
    EXPECT_FALSE(fs::exists(w.dir / "next.txt"));
    if (c.sleepEnds) {
      EXPECT_TRUE(EndsWithin(sleep, 5)) << "the command's sleep runs on";
    }
    EXPECT_FALSE(fs::exists(w.dir / "after.txt"));
    EXPECT_EQ(ReadFile(w.dir / "out.txt"), "") << "no summary after an interruption";
    if (Running(sleep)) kill(sleep, SIGKILL);
  }
}

// Four commands of a block, each a shell whose sleep runs long: an interruption reaches all of
// them, vexor waits for all, writes what each printed, deletes its generated file and dies by
// the signal; no process is left.
TEST(Signals, AnInterruptedBlockEndsEveryCommand) {
  if (WindowsMode()) GTEST_SKIP() << "POSIX signals";
  std::string script = "[BUILD]\r\n<<createfile: gen.txt>>\r\n<< parallel >>\r\n";
  for (int i = 1; i <= 4; ++i) {
    std::string n = std::to_string(i);
    script += "echo started " + n + "; sh -c 'echo $$ > sleep" + n + ".pid; exec sleep 30'; " +
              "echo after > after" + n + ".txt\r\n";
  }
  script += "<< endparallel >>\r\necho next > next.txt\r\n[gen.txt]\r\ngenerated\r\n";
  struct {
    const char* name;
    Launch launch;
    Sender sender;
  } cases[] = {
      {"no terminal, SIGINT to vexor alone", {.args = {"-p:4"}}, Sender::kVexorAlone},
      {"terminal, Ctrl-C", {.terminal = Terminal::kPty, .args = {"-p:4"}}, Sender::kTerminal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace w(script);
    Started run(w, c.launch);
    ASSERT_GT(run.pid(), 0);
    std::vector<pid_t> sleeps;
    for (int i = 1; i <= 4; ++i) {
      fs::path pid = w.dir / ("sleep" + std::to_string(i) + ".pid");
      ASSERT_TRUE(AwaitLine(pid)) << ReadFile(w.dir / "err.txt");
      sleeps.push_back(std::stoi(ReadFile(pid)));
    }
    if (c.sender == Sender::kTerminal) {
      run.Type("\x03");
    } else {
      kill(run.pid(), SIGINT);
    }
    int status = run.Wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(ReadFile(w.dir / "err.txt"), "vexor: interrupted by SIGINT\n");
    std::string out = ReadFile(w.dir / "out.txt");
    for (int i = 1; i <= 4; ++i) {
      std::string n = std::to_string(i);
      EXPECT_NE(out.find("started " + n + "\n"), std::string::npos) << out;
      EXPECT_TRUE(EndsWithin(sleeps[i - 1], 5)) << "sleep " << n << " runs on";
      EXPECT_FALSE(fs::exists(w.dir / ("after" + n + ".txt")));
    }
    EXPECT_EQ(out.find("Processes Launched"), std::string::npos) << "no summary";
    EXPECT_FALSE(fs::exists(w.dir / "gen.txt"));
    EXPECT_FALSE(fs::exists(w.dir / "next.txt"));
    for (pid_t sleep : sleeps) {
      if (Running(sleep)) kill(sleep, SIGKILL);
    }
  }
}

// A command that outlives the signal is waited for; a second signal during the wait changes
// nothing: the run still ends by the first one, after the command.
TEST(Signals, CommandThatOutlivesTheSignalIsWaitedFor) {
  if (WindowsMode()) GTEST_SKIP() << "POSIX signals";
  Workspace w(
      "[BUILD]\r\n<<createfile: gen.txt>>\r\n"
      "trap '' INT TERM; echo $$ > sleep.pid; sleep 1; echo late > late.txt\r\n"
      "echo next > next.txt\r\n[gen.txt]\r\ngenerated\r\n");
  Started run(w, {});
  ASSERT_GT(run.pid(), 0);
  ASSERT_TRUE(AwaitLine(w.dir / "sleep.pid"));
  kill(run.pid(), SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(run.pid(), SIGINT);
  kill(run.pid(), SIGTERM);
  int status = run.Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(ReadFile(w.dir / "late.txt"), "late\n");
  EXPECT_FALSE(fs::exists(w.dir / "next.txt"));
  EXPECT_FALSE(fs::exists(w.dir / "gen.txt"));
  EXPECT_EQ(ReadFile(w.dir / "err.txt"), "vexor: interrupted by SIGINT\n");
}

// A guarded command interrupted after it wrote part of its output: the output stays for the
// user to read, dated back to the failed-output time (1.2718281 s after 1970) so that the next run
// builds it again.
TEST(Signals, AnInterruptedCommandsOutputIsDatedBack) {
  if (WindowsMode()) GTEST_SKIP() << "POSIX signals";
  Workspace w(
      "[BUILD]\r\n@out.o in.c\r\n"
      "sh -c 'echo partial > out.o; echo $$ > sleep.pid; exec sleep 30'\r\n");
  std::ofstream(w.dir / "in.c") << "";
  Started run(w, {});
  ASSERT_GT(run.pid(), 0);
  ASSERT_TRUE(AwaitLine(w.dir / "sleep.pid"));
  kill(run.pid(), SIGTERM);
  int status = run.Wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFile(w.dir / "err.txt"),
            "vexor: out.o: its command was interrupted; it is dated back so that the next run "
            "builds it again\nvexor: interrupted by SIGTERM\n");
  EXPECT_EQ(ReadFile(w.dir / "out.o"), "partial\n");
  struct stat info {};
  ASSERT_EQ(stat((w.dir / "out.o").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1);
  EXPECT_EQ(info.st_mtim.tv_nsec, 271828100);
}

// vexor's own writes fail instead of ending it by SIGPIPE; its commands must not inherit that:
// one writing into a closed pipe dies of SIGPIPE, also when vexor was started with it ignored.
TEST(Signals, CommandWritingIntoAClosedPipeDiesOfSigpipe) {
  if (WindowsMode()) GTEST_SKIP() << "POSIX signals";
  for (bool ignorePipe : {false, true}) {
    SCOPED_TRACE(ignorePipe ? "vexor started with SIGPIPE ignored" : "default SIGPIPE");
    Workspace w(
        "[BUILD]\r\n(yes; echo \"yes ended by $?\" > status.txt) | head -c 1 > /dev/null\r\n");
    Started run(w, {.ignorePipe = ignorePipe});
    ASSERT_GT(run.pid(), 0);
    int status = run.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(w.dir / "out.txt");
    EXPECT_EQ(ReadFile(w.dir / "status.txt"), "yes ended by 141\n");
  }
}

// A named pipe as the script, its writer already waiting, as `mkfifo gen.vxr; printf ... >
// gen.vxr & vexor gen` makes it: vexor must open it once, for reading, and get all of it. An
// existence check that opened it too would let the writer through to nobody (its text lost, or
// the writer killed by SIGPIPE) and leave the real reader waiting: a race, so it runs 200 times.
TEST(NamedPipes, AScriptWhoseWriterWaitsIsReadWhole) {
  if (WindowsMode()) GTEST_SKIP() << "POSIX named pipes";
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    Workspace w("");
    ASSERT_EQ(mkfifo((w.dir / "gen.vxr").c_str(), 0600), 0);
    std::atomic<bool> wrote = false;
    std::thread writer([&] {
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
      int fd = open((w.dir / "gen.vxr").c_str(), O_WRONLY | O_CLOEXEC);
      const std::string text = "[BUILD]\r\necho from-fifo\r\n";
      wrote = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
      if (fd >= 0) close(fd);
    });
    // The writer waits in its open before vexor starts, most of the time.
    if (i % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Started run(w, {.args = {"gen"}});
    ASSERT_GT(run.pid(), 0);
    bool ended = EndsWithin(run.pid(), 10);
    if (!ended) {
      // Left waiting for a writer that has gone: open the pipe so that both ends let go.
      int fd = open((w.dir / "gen.vxr").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
    }
    int status = run.Wait();
    writer.join();
    ASSERT_TRUE(ended) << "vexor hangs on the pipe";
    EXPECT_TRUE(wrote) << "the writer's text was not read";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string out = ReadFile(w.dir / "out.txt");
    ASSERT_EQ(out.substr(0, 10), "from-fifo\n") << out << ReadFile(w.dir / "err.txt");
  }
}

// Ctrl-C while vexor waits for a reader of a named pipe it is to write as a generated file is
// the interruption of any other wait: the files generated so far go, one line on standard
// error, death by the signal; not a fatal "File open failure".
TEST(NamedPipes, AnInterruptionWhileAGeneratedPipeWaitsEndsTheRun) {
  if (WindowsMode()) GTEST_SKIP() << "POSIX named pipes";
  Workspace w(
      "[BUILD]\r\n<<createfile: gen.txt>>\r\n<<createfile: pipe>>\r\necho next > next.txt\r\n"
      "[gen.txt]\r\ngenerated\r\n[pipe]\r\ndata\r\n");
  ASSERT_EQ(mkfifo((w.dir / "pipe").c_str(), 0600), 0);
  Started run(w, {});
  ASSERT_GT(run.pid(), 0);
  for (int i = 0; i < 500 && !fs::exists(w.dir / "gen.txt"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(fs::exists(w.dir / "gen.txt"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(run.pid(), SIGINT);
  int status = run.Wait();
  ASSERT_TRUE(WIFSIGNALED(status))
      << "exited with " << WEXITSTATUS(status) << ": " << ReadFile(w.dir / "err.txt");
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(ReadFile(w.dir / "err.txt"), "vexor: interrupted by SIGINT\n");
  EXPECT_EQ(ReadFile(w.dir / "out.txt"), "");
  EXPECT_FALSE(fs::exists(w.dir / "gen.txt"));
  EXPECT_FALSE(fs::exists(w.dir / "next.txt"));
}

// A generated file in a directory deeper than PATH_MAX, reached by cd lines a piece at a time:
// written where a command in the same directory writes its own, and deleted from there at the
// end.
TEST(DeepDirectories, AGeneratedFileIsWrittenAndDeletedPastPathMax) {
  if (WindowsMode()) GTEST_SKIP() << "POSIX paths";
  const std::string name(200, 'd');
  std::string script = "[BUILD]\r\n";
  std::size_t depth = 0;
  for (std::size_t length = fs::temp_directory_path().string().size() + 30; length <= PATH_MAX;
       length += name.size() + 1, ++depth) {
    script += "cd " + name + "\r\n";
  }
  script +=
      "<<createfile: kept.txt, keep>>\r\n<<createfile: gen.txt>>\r\necho cmd > cmd.txt\r\n"
      "cat gen.txt > seen.txt\r\n[kept.txt]\r\nkept\r\n[gen.txt]\r\ngenerated\r\n";
  Workspace w(script);
  // The chain, made relative to each step so that no call sees the whole path.
  std::vector<int> chain{open(w.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  for (std::size_t i = 0; i < depth; ++i) {
    ASSERT_EQ(mkdirat(chain.back(), name.c_str(), 0700), 0);
    chain.push_back(openat(chain.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  Started run(w, {});
  ASSERT_GT(run.pid(), 0);
  int status = run.Wait();
  auto deepFile = [&](const char* file) {
    int fd = openat(chain.back(), file, O_RDONLY | O_CLOEXEC);
    std::string text;
    char buffer[256];
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;)
      text.append(buffer, n);
    if (fd >= 0) close(fd);
    unlinkat(chain.back(), file, 0);
    return fd >= 0 ? text : "(missing)";
  };
  std::string err = ReadFile(w.dir / "err.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  EXPECT_EQ(deepFile("kept.txt"), "kept\r\n") << err;
  EXPECT_EQ(deepFile("seen.txt"), "generated\r\n");
  EXPECT_EQ(deepFile("gen.txt"), "(missing)");
  EXPECT_EQ(deepFile("cmd.txt"), "cmd\n");
  for (std::size_t i = chain.size() - 1; i > 0; --i) {
    close(chain[i]);
    unlinkat(chain[i - 1], name.c_str(), AT_REMOVEDIR);
  }
  close(chain[0]);
}

}  // namespace
}  // namespace e2e
