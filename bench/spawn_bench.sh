#!/usr/bin/env bash
# 1,000 trivial command lines, each run through "/bin/sh -c true" and waited for, one at a time:
# vexor, make -rR and ninja -j1 against a loop of 1,000 raw spawns of the same command.
# make is given SHELL=/bin//sh: it would otherwise exec so simple a command itself, without the
# shell the others start; any other spelling of the shell makes it use the shell as they do.
# Usage: bench/spawn_bench.sh [build-dir]   (default build/release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/release}
[ -x "$build/vexor" ] && [ -x "$build/bench/spawn_loop" ] || {
  cmake --preset release -S "$top" >/dev/null && cmake --build --preset release >/dev/null
  build=$top/build/release
}
for tool in hyperfine make ninja python3; do
  command -v "$tool" >/dev/null || { echo "spawn_bench: $tool is not installed" >&2; exit 1; }
done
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
hyperfine -N --warmup 2 --runs 15 --export-json "$work/result.json" \
  -n loop "$build/bench/spawn_loop 1000" -n vexor "$build/vexor" \
  -n make "make -rR -s" -n ninja "ninja -j1 --quiet"
python3 - "$work/result.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
loop = r["loop"]
print("median: " + ", ".join(f"{name} {r[name]*1000:.1f} ms" for name in r) + "; "
      + ", ".join(f"{name}/loop {r[name]/loop:.3f}" for name in r if name != "loop")
      + f"; vexor/make {r['vexor']/r['make']:.3f}, vexor/ninja {r['vexor']/r['ninja']:.3f}")
PY
