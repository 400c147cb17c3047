#!/usr/bin/env bash
# The cost of a run that has nothing to do: vexor on an empty target against bench/nothing, a
# static C program that only returns, and /bin/true, in the same hyperfine run.
# Usage: bench/startup_bench.sh [build-dir]   (default build/release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/release}
if [ ! -x "$build/vexor" ] || [ ! -x "$build/bench/nothing" ]; then
  cmake --preset release -S "$top" >/dev/null && cmake --build --preset release >/dev/null
  build=$top/build/release
fi
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[BUILD]\r\n' >"$work/vexor"
cd "$work"
hyperfine -N --warmup 50 --runs 1000 --export-json "$work/result.json" \
  -n vexor "$build/vexor" -n nothing "$build/bench/nothing" -n true /bin/true
python3 - "$work/result.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] * 1000 for x in json.load(open(sys.argv[1]))["results"]}
print(f"median: vexor {r['vexor']:.3f} ms, static do-nothing {r['nothing']:.3f} ms, "
      f"/bin/true {r['true']:.3f} ms; vexor/nothing {r['vexor'] / r['nothing']:.3f} "
      f"(goal: at most 1.1)")
PY
