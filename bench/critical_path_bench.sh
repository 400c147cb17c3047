#!/usr/bin/env bash
# The longest commands first: a generated project of UNITS fake compiles of UNIT_MS each and one
# of ten times that, standing last in script order, each writing its object (no link step), in
# one parallel block with a dependency line each and the command log on. vexor -p:N, ninja -jN
# and make -rR -jN run the same commands; each tool has built the project once before, so that
# vexor's log (and ninja's) holds the durations of an earlier build. Then ROUNDS interleaved
# rounds: each round deletes the objects and runs vexor, vexor again (the A/A pair), ninja and
# make, one after the other; medians over the rounds, their ratios, and the goal
# max(longest command, sum / N) that no schedule beats.
#
# Usage: bench/critical_path_bench.sh
#   VEXOR_BUILD  build directory holding vexor (default build/release)
#   UNITS        the number of short units (default 40)
#   UNIT_MS      the compile time of a short unit in milliseconds (default 100)
#   ROUNDS       interleaved rounds per N (default 7)
#   JOBS         the values of N (default "4 15")
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/bench_setup.sh
. "$top/bench/bench_setup.sh"
release_build
vexor=$build/vexor
units=${UNITS:-40}
unit_ms=${UNIT_MS:-100}
rounds=${ROUNDS:-7}
read -r -a jobs <<<"${JOBS:-4 15}"
need_tools critical_path_bench make ninja python3

work=$(mktemp -d /dev/shm/critical-path-XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
export COMSPEC=/bin/sh

# The units: u01 .. uNN, then "big" last; a fake compile sleeps its time and writes the object.
seconds() { python3 -c "print($1 / 1000)"; }
short=$(seconds "$unit_ms")
long=$(seconds "$((unit_ms * 10))")
names=()
for ((i = 1; i <= units; i++)); do names+=("$(printf 'u%02d' "$i")"); done
names+=(big)
{
  printf '[BUILD]\r\n<< commandlog: vexor.log >>\r\n<< parallel >>\r\n'
  for name in "${names[@]}"; do
    time=$short
    [ "$name" = big ] && time=$long
    : >"$work/$name.c"
    printf '@%s.o %s.c\r\nsleep %s && echo %s > %s.o\r\n' "$name" "$name" "$time" "$name" "$name"
  done
  printf '<< endparallel >>\r\n'
} >"$work/vexor"
{
  printf 'rule cc\n  command = $cmd\n'
  for name in "${names[@]}"; do
    time=$short
    [ "$name" = big ] && time=$long
    printf 'build %s.o: cc %s.c\n  cmd = sleep %s && echo %s > %s.o\n' \
      "$name" "$name" "$time" "$name" "$name"
  done
} >"$work/build.ninja"
{
  printf 'all:'
  for name in "${names[@]}"; do printf ' %s.o' "$name"; done
  printf '\n'
  for name in "${names[@]}"; do
    time=$short
    [ "$name" = big ] && time=$long
    printf '%s.o: %s.c\n\tsleep %s && echo %s > %s.o\n' "$name" "$name" "$time" "$name" "$name"
  done
} >"$work/Makefile"

cd "$work"
echo "$units units of $unit_ms ms and one of $((unit_ms * 10)) ms, last in script order;" \
  "$rounds interleaved rounds; machine: $(nproc) logical processors, load $(cut -d' ' -f1 /proc/loadavg)"
for n in "${jobs[@]}"; do
  # The earlier build that fills the logs.
  rm -f ./*.o
  "$vexor" "-p:$n" >/dev/null
  rm -f ./*.o
  ninja "-j$n" >/dev/null
  python3 - "$vexor" "$n" "$rounds" "$units" "$unit_ms" <<'PY'
import statistics, subprocess, sys, time, glob, os
vexor, n, rounds, units, unit_ms = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
commands = [
    ("vexor", [vexor, f"-p:{n}"]),
    ("vexor (A/A)", [vexor, f"-p:{n}"]),
    ("ninja", ["ninja", f"-j{n}"]),
    ("make", ["make", "-rR", "-s", f"-j{n}"]),
]
times = {name: [] for name, _ in commands}
for _ in range(rounds):
    for name, argv in commands:
        for o in glob.glob("*.o"):
            os.remove(o)
        start = time.perf_counter()
        subprocess.run(argv, stdout=subprocess.DEVNULL, check=True)
        times[name].append(time.perf_counter() - start)
median = {name: statistics.median(t) for name, t in times.items()}
total = (units + 10) * unit_ms / 1000
goal = max(10 * unit_ms / 1000, total / n)
cells = ", ".join(f"{name} {median[name] * 1000:.0f} ms" for name, _ in commands)
print(f"N={n}: {cells}")
print(f"  goal max(longest, sum/N) = {goal * 1000:.0f} ms: vexor/goal {median['vexor'] / goal:.3f}"
      f" (A/A {median['vexor (A/A)'] / goal:.3f}); vexor/ninja {median['vexor'] / median['ninja']:.3f}"
      f" (A/A {median['vexor (A/A)'] / median['ninja']:.3f}); vexor/make {median['vexor'] / median['make']:.3f};"
      f" vexor A/A {median['vexor (A/A)'] / median['vexor']:.3f}")
print("  spread (min-max ms): " + ", ".join(
    f"{name} {min(t) * 1000:.0f}-{max(t) * 1000:.0f}" for name, t in times.items()))
PY
done
