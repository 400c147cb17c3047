#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

namespace {

const char kVersionLead[] = "vexor [1.0.006] ";

std::string Env(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

std::string MaskTime(std::string out) {
  // "vexor [1.0.006] " + six characters of time + "s" and the line end
  std::size_t at = 0;
  while ((at = out.find(kVersionLead, at)) != std::string::npos) {
    at += sizeof kVersionLead - 1;
    if (at + 8 <= out.size() &&
        (out.compare(at + 6, 2, "s\n") == 0 || out.compare(at + 6, 3, "s\r\n") == 0)) {
      out.replace(at, 6, "TTTTTT");
    }
  }
  return out;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

/// Drains two pipes into strings until both close.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  char chunk[4096];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

/// Runs wine with `args` (a reg.exe call), its output discarded; true when it exits 0. A loaded
/// machine now and then makes one reg.exe call fail; as a registry value left changed would
/// spoil every later case, a failed call is tried again a few times before it counts.
bool RunWine(std::vector<std::string> args) {
  args.insert(args.begin(), Env("VEXOR_E2E_WINE", "/usr/bin/wine"));
  std::vector<char*> argv = NullTerminated(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  bool ok = false;
  for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
    if (attempt > 0) usleep(500 * 1000);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) continue;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  return ok;
}

std::vector<std::string> RegAdd(const char* key, const char* name, const char* type,
                                const std::string& value) {
  return {"reg", "add", key, "/v", name, "/t", type, "/d", value, "/f"};
}

std::vector<std::string> RegDelete(const char* key, const char* name) {
  return {"reg", "delete", key, "/v", name, "/f"};
}

/// Under wine a program's COMSPEC comes from the prefix's registry, whatever the caller's
/// environment holds. A case's own value is therefore set there for its run: a user variable
/// overrides the system's; unset means the system's value is removed. Undone on destruction.
class WineComspec {
 public:
  explicit WineComspec(const std::optional<std::string>& comspec) {
    constexpr const char* kSystemKey =
        "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment";
    constexpr const char* kUserKey = "HKCU\\Environment";
    if (!comspec) return;
    if (comspec->empty()) {
      set_ = RegDelete(kSystemKey, "ComSpec");
      undo_ = RegAdd(kSystemKey, "ComSpec", "REG_EXPAND_SZ", "%SystemRoot%\\system32\\cmd.exe");
    } else {
      set_ = RegAdd(kUserKey, "COMSPEC", "REG_SZ", *comspec);
      undo_ = RegDelete(kUserKey, "COMSPEC");
    }
    if (!RunWine(set_)) ADD_FAILURE() << "wine reg could not set COMSPEC for the case";
  }
  ~WineComspec() {
    if (!undo_.empty() && !RunWine(undo_)) ADD_FAILURE() << "wine reg could not restore COMSPEC";
  }
  WineComspec(const WineComspec&) = delete;
  WineComspec& operator=(const WineComspec&) = delete;

 private:
  std::vector<std::string> set_, undo_;
};

}  // namespace

/// The expected stdout of a case in this mode. A case writes vexor's own line ends as CR LF:
/// they stay on Windows and are LF natively. A shell-neutral case writes its commands' output
/// as a POSIX shell prints it, one LF per line; cmd.exe's echo ends each line with CR LF, so
/// under wine every LF that is not already part of a CR LF becomes one. Bytes between the marks
/// of Verbatim() are neither vexor's line ends nor a command's: they stay as written.
std::string ExpectedOut(const std::string& expected, Shell shell) {
  const bool crlfEcho = WindowsMode() && shell == Shell::kAny;
  std::string out;
  bool verbatim = false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const char ch = expected[i];
    if (ch == kVerbatimOpen || ch == kVerbatimClose) {
      verbatim = ch == kVerbatimOpen;
    } else if (verbatim) {
      out += ch;
    } else if (ch == '\r' && i + 1 < expected.size() && expected[i + 1] == '\n') {
      out += WindowsMode() ? "\r\n" : "\n";
      ++i;
    } else {
      if (ch == '\n' && crlfEcho) out += '\r';
      out += ch;
    }
  }
  return out;
}

std::string InRunDir(const std::string& relative) {
  return kRunDirMark + relative + kRunDirMark;
}

namespace {

/// `expected` with each InRunDir() mark replaced by the path in `dir` that it stands for.
std::string WithRunDir(std::string expected, const std::string& dir) {
  std::size_t open;
  while ((open = expected.find(kRunDirMark)) != std::string::npos) {
    std::size_t close = expected.find(kRunDirMark, open + 1);
    std::string path = fs::weakly_canonical(fs::path(dir)).string();
    std::string relative = expected.substr(open + 1, close - open - 1);
    if (!relative.empty()) path += "/" + relative;
    if (WindowsMode()) {
      std::replace(path.begin(), path.end(), '/', '\\');
      path = "Z:" + path;
    }
    expected.replace(open, close - open + 1, path);
  }
  return expected;
}

}  // namespace

std::string Verbatim(const std::string& bytes) {
  return kVerbatimOpen + bytes + kVerbatimClose;
}

bool WindowsMode() {
  return Env("VEXOR_E2E_MODE") == "windows";
}

std::string ShellPrefix() {
  return WindowsMode() ? "C:\\windows\\system32\\cmd.exe /c" : "/bin/sh -c";
}

std::string Summary(unsigned processes, unsigned processErrors) {
  return std::string("\r\n") + kVersionLead +
         "TTTTTTs\r\nProcesses Launched :" + std::to_string(processes) +
         "\r\nProcess Errors     :" + std::to_string(processErrors) + "\r\n";
}

std::string Banner() {
  return "\r\nVexor script processor\r\nA build-script processor for the console\r\n\r\n";
}

std::vector<char*> NullTerminated(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words)
    pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

Outcome RunCase(const Case& c) {
  Outcome result;
  std::string pattern =
      c.dir.empty() ? (fs::temp_directory_path() / "vexor-e2e-XXXXXX").string() : c.dir;
  if (c.dir.empty() && mkdtemp(pattern.data()) == nullptr) return result;
  result.dir = pattern;
  fs::path dir(pattern);
  for (const File& f : c.files) {
    if (!f.name.empty() && f.name.back() == '/') {
      fs::create_directories(dir / f.name);
    } else {
      fs::create_directories((dir / f.name).parent_path());
      WriteAll(dir / f.name, f.content);
    }
  }
  if (!c.scriptFile.empty()) WriteAll(dir / c.scriptFile, c.script);
  fs::path runDir = dir / c.subdir;
  fs::create_directories(runDir);

  // Environment: the caller's, with COMSPEC as the case wants it.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "COMSPEC=", 8) != 0) env.emplace_back(*e);
  }
  std::vector<std::string> argv;
  std::optional<WineComspec> wineComspec;
  if (WindowsMode()) {
    // wine sets COMSPEC to its cmd.exe itself; another value goes through the registry.
    wineComspec.emplace(c.comspec);
    argv.push_back(Env("VEXOR_E2E_WINE", "/usr/bin/wine"));
    argv.push_back(Env("VEXOR_E2E_BINARY"));
  } else {
    std::string comspec = c.comspec.value_or("/bin/sh");
    if (!comspec.empty()) env.push_back("COMSPEC=" + comspec);
    argv.push_back(Env("VEXOR_E2E_BINARY", VEXOR_BINARY));
  }
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  env.insert(env.end(), c.env.begin(), c.env.end());

  std::vector<char*> argvp = NullTerminated(argv), envp = NullTerminated(env);

  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, runDir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  pid_t child = 0;
  int rc = posix_spawn(&child, argvp[0], &actions, nullptr, argvp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc != 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    result.err = "cannot start " + argv[0];
    return result;
  }
  std::string out;
  Drain(outPipe[0], errPipe[0], out, result.err);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = MaskTime(out);
  return result;
}

std::vector<Case> Runnable(std::span<const Case> table) {
  const Shell other = WindowsMode() ? Shell::kPosix : Shell::kWindows;
  std::vector<Case> rows;
  for (const Case& c : table) {
    if (c.shell != other) rows.push_back(c);
  }
  return rows;
}

void CheckCase(const Case& c) {
  Outcome o = RunCase(c);
  ASSERT_FALSE(o.dir.empty()) << "no temporary directory";
  EXPECT_EQ(o.out, WithRunDir(ExpectedOut(c.out, c.shell), o.dir)) << "stderr: " << o.err;
  EXPECT_EQ(o.status, c.status) << "stderr: " << o.err;
  if (c.err) {
    EXPECT_EQ(o.err, WithRunDir(ExpectedOut(*c.err, Shell::kPosix), o.dir));
  }
  for (const Expect& e : c.after) {
    fs::path path = fs::path(o.dir) / e.name;
    if (e.content) {
      EXPECT_TRUE(fs::exists(path)) << e.name << " should exist";
      if (fs::exists(path)) {
        EXPECT_EQ(ReadAll(path), *e.content) << e.name;
      }
    } else {
      EXPECT_FALSE(fs::exists(path)) << e.name << " should be absent";
    }
  }
  std::error_code ignored;
  fs::remove_all(o.dir, ignored);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (char ch : info.param.name) {
    name += (std::isalnum(static_cast<unsigned char>(ch)) != 0) ? ch : '_';
  }
  return name;
}

TEST_P(E2e, Run) {
  CheckCase(GetParam());
}

}  // namespace e2e
