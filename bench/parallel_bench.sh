#!/usr/bin/env bash
# Parallel builds: the generated C project (bench/c_project.sh), its compiles in a parallel block,
# built by vexor -p:N, ninja -jN and make -rR -jN in interleaved rounds (bench/interleave.py) per
# project, case and N: a full build from clean (the outputs and ninja's log removed before each
# run) and the rebuild after one header is touched. Then 1,000 trivial command lines in a block
# against ninja and make running the same commands, and against a C program that spawns and
# waits for them N at a time (bench/spawn_parallel.c). Prints medians and ratios; N is 1, 4 and
# the number of logical processors.
#
# Usage: bench/parallel_bench.sh [SOURCES HEADERS]...   (default: 34 28, then 1000 30)
#   VEXOR_BUILD  build directory holding vexor and bench/spawn_parallel (default build/release)
#   ROUNDS       timed rounds (default 5; 15 for the trivial commands)
#   ONLY         "trivial": only the 1,000 trivial commands
#   JOBS         the values of N (default "1 4" and the number of logical processors)
#   VEXOR_OLD    another vexor binary to alternate with this one
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/bench_setup.sh
. "$top/bench/bench_setup.sh"
release_build spawn_parallel
vexor=$build/vexor
floor=$build/bench/spawn_parallel
rounds=${ROUNDS:-5}
need_tools parallel_bench make ninja python3 cc ar
(($# % 2 == 0)) || { echo "usage: $0 [SOURCES HEADERS]..." >&2; exit 2; }
if [ "${ONLY:-}" = trivial ]; then
  set --
elif (($# == 0)); then
  set -- 34 28 1000 30
fi
cores=$(nproc)
read -r -a jobs <<<"${JOBS:-1 4 $cores}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/c_project.sh
. "$top/bench/c_project.sh"
export COMSPEC=/bin/sh

interleave() { python3 "$top/bench/interleave.py" "$@"; }

echo "machine: $cores logical processors"
for ((arg = 1; arg < $#; arg += 2)); do
  sources=${!arg}
  next=$((arg + 1))
  headers=${!next}
  dir=$work/project-$sources
  generate "$sources" "$headers" "$dir" parallel
  for n in "${jobs[@]}"; do
    clean="rm -rf obj/*.o lib.a app .ninja_log .ninja_deps"
    for case in full header; do
      if [ $case = full ]; then prepare=$clean; else prepare="touch include/h00.h"; fi
      # The header case rebuilds the outputs the last full build left.
      (cd "$dir" && interleave --warmup 0 --rounds "$rounds" --prepare "$prepare" \
        --label "$sources sources, $case build, N=$n" \
        -v "vexor -p:$n" "$vexor -p:$n" -n "ninja -j$n" "ninja -j$n" \
        -n "make -j$n" "make -rR -s -j$n")
    done
  done
done

# 1,000 trivial commands: a block of lines, a ninja file of phony-free rules, a makefile.
trivial=$work/trivial
mkdir -p "$trivial"
{
  printf '[BUILD]\r\n<< parallel >>\r\n'
  for _ in $(seq 1000); do printf 'true\r\n'; done
  printf '<< endparallel >>\r\n'
} >"$trivial/vexor"
{
  printf 'rule true\n  command = true\n'
  for i in $(seq 1000); do printf 'build t%d: true\n' "$i"; done
} >"$trivial/build.ninja"
{
  printf 'all:'
  for i in $(seq 1000); do printf ' t%d' "$i"; done
  printf '\n'
  for i in $(seq 1000); do printf 't%d:\n\t@true\n' "$i"; done
  printf '.PHONY: all'
  for i in $(seq 1000); do printf ' t%d' "$i"; done
  printf '\n'
} >"$trivial/Makefile"
for n in "${jobs[@]}"; do
  (cd "$trivial" && interleave --warmup 2 --rounds $((rounds * 3)) --prepare "rm -f .ninja_log" \
    --label "1,000 trivial commands, N=$n" \
    -n "floor -j$n" "$floor 1000 $n" -v "vexor -p:$n" "$vexor -p:$n" \
    -n "ninja -j$n" "ninja -j$n" -n "make -j$n" "make -rR -s -j$n")
done
