#!/usr/bin/env bash
# 1,000 trivial command lines, each run through "/bin/sh -c true" and waited for, one at a time:
# vexor, make -rR and ninja -j1 against a loop of 1,000 raw spawns of the same command.
# make is given SHELL=/bin//sh: it would otherwise exec so simple a command itself, without the
# shell the others start; any other spelling of the shell makes it use the shell as they do.
# The four run in interleaved rounds (bench/interleave.py).
# Usage: bench/spawn_bench.sh [build-dir]   (default build/release)
#   ROUNDS     timed rounds (default 15)
#   VEXOR_OLD  another vexor binary to alternate with this one
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/release}
[ -x "$build/vexor" ] && [ -x "$build/bench/spawn_loop" ] || {
  cmake --preset release -S "$top" >/dev/null && cmake --build --preset release >/dev/null
  build=$top/build/release
}
# shellcheck source=bench/bench_setup.sh
. "$top/bench/bench_setup.sh"
need_tools spawn_bench make ninja python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf '[BUILD]\r\n'
  for _ in $(seq 1000); do printf 'true\r\n'; done
} >"$work/vexor"
{
  printf 'SHELL = /bin//sh\nall:\n'
  for _ in $(seq 1000); do printf '\t@true\n'; done
} >"$work/Makefile"
{
  printf 'rule true\n  command = true\n'
  for i in $(seq 1000); do printf 'build t%d: true\n' "$i"; done
} >"$work/build.ninja"
export COMSPEC=/bin/sh
cd "$work"
python3 "$top/bench/interleave.py" --warmup 2 --rounds "${ROUNDS:-15}" --label "1,000 spawns" \
  -n loop "$build/bench/spawn_loop 1000" -v vexor "$build/vexor" \
  -n make "make -rR -s" -n ninja "ninja -j1 --quiet"
