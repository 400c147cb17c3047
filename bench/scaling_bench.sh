#!/usr/bin/env bash
# How vexor's costs grow with the size of the script, each case beside make doing the same work
# in the same hyperfine run. Every row prints the two medians, their ratio and the growth of
# each from one N to the next (10 times N should cost at most about 10 times the time).
#
# Usage: bench/scaling_bench.sh [vexor-binary] [max-N]
#   vexor-binary  default build/release/vexor (built with the release preset when missing)
#   max-N         leave out the sizes above it (default 100000), e.g. to time a slow binary
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
vexor=${1:-$top/build/release/vexor}
max=${2:-100000}
if [ ! -x "$vexor" ]; then
  cmake --preset release -S "$top" >/dev/null && cmake --build --preset release >/dev/null
  vexor=$top/build/release/vexor
fi
vexor=$(cd "$(dirname "$vexor")" && pwd)/$(basename "$vexor")
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
command -v make >/dev/null || { echo "needs make" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export COMSPEC=/bin/sh

# Writes the script pair of one case: $work/CASE-N/script.vxr and $work/CASE-N/Makefile.
generate() {
  python3 - "$work" "$1" "$2" <<'PY'
import os, sys
work, case, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = os.path.join(work, f"{case}-{n}")
os.makedirs(d, exist_ok=True)
decls = [f"M{i} = value{i}" for i in range(1, n + 1)]
if case == "macros":        # a [MACROS] section of N declarations
    v = "[MACROS]\r\n" + "".join(l + "\r\n" for l in decls) + "[BUILD]\r\n"
    m = "".join(l + "\n" for l in decls) + "all: ;\n"
elif case == "directive":   # N declarations, then one directive of N references to the last
    refs = " ".join([f"$(M{n})"] * n)
    v = ("[MACROS]\r\n" + "".join(l + "\r\n" for l in decls) + "[BUILD]\r\n"
         f"<< macro: X = {refs} >>\r\n")
    m = "".join(l + "\n" for l in decls) + f"X := {refs}\nall: ;\n"
elif case == "depline":     # one dependency line of N references, up to date
    refs = " ".join(["$(F)"] * n)
    v = f"[MACROS]\r\nF = dep.txt\r\n[BUILD]\r\n@out.txt {refs}\r\ntrue\r\n"
    m = f"F = dep.txt\nout.txt: {refs}\n\ttrue\n"
    open(os.path.join(d, "dep.txt"), "w").close()
    os.utime(os.path.join(d, "dep.txt"), (1_000_000_000, 1_000_000_000))
    open(os.path.join(d, "out.txt"), "w").close()
elif case == "calls":       # N targets, each called once with "#", labels after the caller
    v = ("[BUILD]\r\n" + "".join(f"#T{i}\r\n" for i in range(1, n + 1))
         + "".join(f"[T{i}]\r\n" for i in range(1, n + 1)))
    m = ("all: " + " ".join(f"T{i}" for i in range(1, n + 1)) + "\n"
         + "".join(f"T{i}: ;\n" for i in range(1, n + 1)) + ".PHONY: all "
         + " ".join(f"T{i}" for i in range(1, n + 1)) + "\n")
elif case == "messages":    # N message lines
    v = "[BUILD]\r\n" + "<< message: x >>\r\n" * n
    m = "$(info x)\n" * n + "all: ;\n"
elif case == "oneline":     # one message of N references to a one-letter macro
    refs = "$(A)" * n
    v = f"[MACROS]\r\nA = a\r\n[BUILD]\r\n<< message: {refs} >>\r\n"
    m = f"A = a\n$(info {refs})\nall: ;\n"
else:
    sys.exit(f"unknown case {case}")
open(os.path.join(d, "script.vxr"), "w", newline="").write(v)
open(os.path.join(d, "Makefile"), "w", newline="").write(m)
PY
}

# Times one case at one N; appends "case n vexor_median make_median" to $work/figures.
measure() {
  local case=$1 n=$2 dir=$work/$1-$2
  generate "$case" "$n"
  (cd "$dir" && hyperfine -N --warmup 2 --min-runs 5 --max-runs 30 --style none \
    --export-json "$dir/result.json" \
    -n "vexor $case $n" "$vexor script.vxr" \
    -n "make $case $n" "make -s -f Makefile" >"$dir/hyperfine.log" 2>&1) ||
    { cat "$dir/hyperfine.log" >&2; exit 1; }
  python3 - "$dir/result.json" "$case" "$n" >>"$work/figures" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(sys.argv[2], sys.argv[3], r[0]["median"], r[1]["median"])
PY
}

: >"$work/figures"
for case in macros directive depline messages; do
  for n in 1000 10000 100000; do
    [ "$n" -le "$max" ] && measure "$case" "$n"
  done
done
for n in 1000 10000; do [ "$n" -le "$max" ] && measure calls "$n"; done
for n in 10000 80000; do [ "$n" -le "$max" ] && measure oneline "$n"; done

python3 - "$work/figures" <<'PY'
import sys
rows = {}
for line in open(sys.argv[1]):
    case, n, v, m = line.split()
    rows.setdefault(case, []).append((int(n), float(v), float(m)))
titles = {
    "macros": "[MACROS] with N declarations",
    "directive": "N declarations + a directive of N references to the last",
    "depline": "a dependency line of N references (up to date)",
    "messages": "N << message: x >> lines (make: $(info x))",
    "calls": "N targets called with \"#\" (make: N phony prerequisites)",
    "oneline": "one message of N references (make: $(info ...))",
}
print(f"{'case':<58} {'N':>7} {'vexor ms':>9} {'make ms':>9} {'ratio':>6} "
      f"{'vexor x':>8} {'make x':>7}")
for case, figures in rows.items():
    prev = None
    for n, v, m in figures:
        grow_v = f"{v / prev[1]:.1f}" if prev else ""
        grow_m = f"{m / prev[2]:.1f}" if prev else ""
        print(f"{titles[case]:<58} {n:>7} {v * 1000:>9.1f} {m * 1000:>9.1f} {v / m:>6.2f} "
              f"{grow_v:>8} {grow_m:>7}")
        prev = (n, v, m)
print("ratio: vexor median / make median; x: growth of the median from the previous N")
PY
