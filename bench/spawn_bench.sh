#!/usr/bin/env bash
# vexor running 1,000 trivial command lines against a loop of 1,000 raw spawns of the same
# interpreter. Usage: bench/spawn_bench.sh [build-dir]   (default build/release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/release}
[ -x "$build/vexor" ] && [ -x "$build/bench/spawn_loop" ] || {
  cmake --preset release -S "$top" >/dev/null && cmake --build --preset release >/dev/null
  build=$top/build/release
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf '[BUILD]\r\n'
  for _ in $(seq 1000); do printf 'true\r\n'; done
} >"$work/vexor"
export COMSPEC=/bin/sh
cd "$work"
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 2 --runs 15 --export-json "$work/result.json" \
    "$build/bench/spawn_loop 1000" "$build/vexor"
  python3 - "$work/result.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
raw, vexor = r[0]["median"], r[1]["median"]
print(f"median: spawn loop {raw*1000:.1f} ms, vexor {vexor*1000:.1f} ms, ratio {vexor/raw:.3f}")
PY
else
  echo "hyperfine is not installed (apt-get install hyperfine); timing with bash's time" >&2
  time "$build/bench/spawn_loop" 1000
  time "$build/vexor" >/dev/null
fi
