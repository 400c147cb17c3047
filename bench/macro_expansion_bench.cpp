// Two macro figures, each the median of N runs:
//  1. in process: ExpandMacros on a command line holding 1,000 references against a table of
//     1,000 macros (and the same line when every value itself holds two references);
//  2. the vexor binary with -n on a loop-free script of 10,000 macro directives.
// Inputs are generated with a fixed seed.
//
// Usage: macro_expansion_bench [runs] [vexor-binary]

#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "macros/macro_expansion.h"
#include "run/run.h"
#include "support/host.h"
#include "support/output.h"
#include "support/section_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMacros = 1000;
constexpr int kReferences = 1000;
constexpr int kDirectives = 10000;
constexpr unsigned kSeed = 20240601;

using Clock = std::chrono::steady_clock;

/// "M0042" for a plain macro, "N0042" for one whose value holds references.
std::string MacroName(int i, char lead = 'M') {
  char name[16];
  std::snprintf(name, sizeof name, "%c%04d", lead, i);
  return name;
}

struct Figure {
  double median, min, max;
};

Figure Summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front(), times.back()};
}

/// Median time of expanding `line` `runs` times; the expansion must give `expectedLength`
/// characters without an error.
Figure TimeExpansion(vexor::Run& run, const std::string& line, std::size_t expectedLength,
                     int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    vexor::TextBuffer text;
    text.InsertString(line);
    auto start = Clock::now();
    vexor::ExpandMacros(run, text);
    auto end = Clock::now();
    if (run.ErrorCount != 0 || text.Length() != expectedLength) {
      std::fprintf(stderr, "unexpected expansion (%u characters, %u errors)\n", text.Length(),
                   run.ErrorCount);
      std::exit(1);
    }
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  return Summarise(times);
}

void BenchExpansion(int runs) {
  vexor::CaptureSink sink;
  vexor::SystemHost host;
  vexor::Run run(sink, host);
  run.Script = std::make_unique<vexor::SectionFile>();

  // M0000..M0999 hold plain values; N0000..N0999 each hold two references to them.
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> pick(0, kMacros - 1);
  std::vector<std::string> plain(kMacros);
  for (int i = 0; i < kMacros; ++i) {
    plain[i] = "value-" + std::to_string(i * 7919 % 100000);
    run.MacroTable.setString(MacroName(i), plain[i], false);
  }
  std::vector<std::size_t> nestedLength(kMacros);
  for (int i = 0; i < kMacros; ++i) {
    int a = pick(random), b = pick(random);
    run.MacroTable.setString(MacroName(i, 'N'), "$(" + MacroName(a) + ")/$(" + MacroName(b) + ")",
                             false);
    nestedLength[i] = plain[a].size() + 1 + plain[b].size();
  }

  std::string flat = "cl", nested = "cl";
  std::size_t flatLength = 2, nestedTotal = 2;
  for (int r = 0; r < kReferences; ++r) {
    int m = pick(random);
    flat += " $(" + MacroName(m) + ")";
    flatLength += 1 + plain[m].size();
    nested += " $(" + MacroName(m, 'N') + ")";
    nestedTotal += 1 + nestedLength[m];
  }

  Figure f = TimeExpansion(run, flat, flatLength, runs);
  std::printf(
      "expansion: %d references, table of %d macros (%zu characters out): "
      "median %.2f ms of %d runs (min %.2f, max %.2f)\n",
      kReferences, kMacros, flatLength, f.median, runs, f.min, f.max);
  f = TimeExpansion(run, nested, nestedTotal, runs);
  std::printf(
      "expansion: %d references to values of 2 references each, table of %d macros: "
      "median %.2f ms of %d runs (min %.2f, max %.2f)\n",
      kReferences, 2 * kMacros, f.median, runs, f.min, f.max);
}

/// 10,000 directives over 1,000 names, a quarter of them appending, each expression holding
/// a reference to a command-line macro; two command lines show the result.
std::string DirectiveScript() {
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> pick(0, kMacros - 1);
  std::string s = "[BUILD]\r\n";
  for (int i = 0; i < kDirectives; ++i) {
    s += "<< macro: " + MacroName(pick(random)) + (i % 4 == 3 ? " += " : " = ") + "v" +
         std::to_string(i) + "-$(CC) >>\r\n";
  }
  s += "run $(M0000)\r\nrun $(M0999)\r\n";
  return s;
}

int BenchDirectives(const std::string& vexor, int runs) {
  fs::path dir = bench::MakeTempDir();
  std::ofstream(dir / "vexor", std::ios::binary) << DirectiveScript();
  setenv("COMSPEC", "/bin/sh", 1);

  std::vector<double> times;
  std::string out;
  for (int i = 0; i < runs; ++i) {
    times.push_back(bench::RunTimed({vexor, "-n", "CC=cl"}, dir, out));
    out = bench::WithoutCr(out);
    // Both command lines shown, nothing run, no error: else the figure means nothing.
    if (out.find(">run v") == std::string::npos || out.find("-cl\n>run v") == std::string::npos ||
        out.find("Processes Launched :0\n") == std::string::npos ||
        out.find("Script Error") != std::string::npos ||
        out.find("Internal Error") != std::string::npos) {
      std::fprintf(stderr, "unexpected output:\n%s\n", out.c_str());
      fs::remove_all(dir);
      return 1;
    }
  }
  fs::remove_all(dir);
  Figure f = Summarise(times);
  std::printf("script of %d macro directives, -n: median %.1f ms of %d runs (min %.1f, max %.1f)\n",
              kDirectives, f.median, runs, f.min, f.max);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 11;
  std::string vexor = argc > 2 ? argv[2] : VEXOR_BINARY;
  if (runs < 1) runs = 1;
  BenchExpansion(runs);
  return BenchDirectives(vexor, runs);
}
