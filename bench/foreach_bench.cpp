// A foreach over 10,000 words whose body is a dependency line and the command it guards, with
// every output up to date, so no process runs: the figure is the interpreter, the expansion and
// the file-time look-ups. Prints the median wall time of N runs of the vexor binary.
//
// Usage: foreach_bench [runs] [vexor-binary]

#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWords = 10000;
constexpr int kWordsPerLine = 100;

std::string Word(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "w%05d", i);
  return name;
}

void Write(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

/// The list in [MACROS], continued over lines with "\"; the loop body checks and guards.
std::string Script() {
  std::string s = "[MACROS]\r\nSRCS =";
  for (int i = 0; i < kWords; ++i) {
    s += ' ';
    s += Word(i);
    if (i % kWordsPerLine == kWordsPerLine - 1 && i + 1 < kWords) s += " \\\r\n";
  }
  s += "\r\n[BUILD]\r\n"
       "<< foreach: SRCS >>\r\n"
       "@out/$(%).o src/$(%).c include/common.h\r\n"
       "cc -c src/$(%).c -o out/$(%).o\r\n"
       "<< endfor >>\r\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 11;
  std::string vexor = argc > 2 ? argv[2] : VEXOR_BINARY;
  if (runs < 1) runs = 1;

  fs::path dir = bench::MakeTempDir();
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "include");
  // Inputs first, outputs after them: every output is at least as new as its inputs.
  Write(dir / "include" / "common.h", "");
  for (int i = 0; i < kWords; ++i)
    Write(dir / "src" / (Word(i) + ".c"), "");
  for (int i = 0; i < kWords; ++i)
    Write(dir / "out" / (Word(i) + ".o"), "");
  Write(dir / "vexor", Script());
  setenv("COMSPEC", "/bin/sh", 1);

  std::vector<double> times;
  std::string out;
  for (int i = 0; i < runs; ++i) {
    times.push_back(bench::RunTimed({vexor}, dir, out));
    out = bench::WithoutCr(out);
    // Any process run means the bench no longer measures what it claims.
    if (out.find("Processes Launched :0\n") == std::string::npos ||
        out.find("Error\n") != std::string::npos ||
        out.find("Error at line") != std::string::npos) {
      std::fprintf(stderr, "unexpected output:\n%s\n", out.c_str());
      fs::remove_all(dir);
      return 1;
    }
  }
  fs::remove_all(dir);
  std::sort(times.begin(), times.end());
  std::printf(
      "foreach over %d words, dependency line and guarded command, all up to date: "
      "median %.1f ms of %d runs (min %.1f, max %.1f)\n",
      kWords, times[times.size() / 2], runs, times.front(), times.back());
  return 0;
}
