#!/usr/bin/env bash
# The cost of a run that has nothing to do: vexor on an empty target against bench/nothing, a
# static C program that only returns, and /bin/true, in interleaved rounds (bench/interleave.py).
# Usage: bench/startup_bench.sh [build-dir]   (default build/release)
#   ROUNDS     timed rounds (default 1000)
#   VEXOR_OLD  another vexor binary to alternate with this one
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/release}
if [ ! -x "$build/vexor" ] || [ ! -x "$build/bench/nothing" ]; then
  cmake --preset release -S "$top" >/dev/null && cmake --build --preset release >/dev/null
  build=$top/build/release
fi
command -v python3 >/dev/null || { echo "startup_bench: needs python3" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[BUILD]\r\n' >"$work/vexor"
cd "$work"
python3 "$top/bench/interleave.py" --warmup 50 --rounds "${ROUNDS:-1000}" --label "empty run" \
  -v vexor "$build/vexor" -n nothing "$build/bench/nothing" -n true /bin/true
