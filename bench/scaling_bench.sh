#!/usr/bin/env bash
# How vexor's costs grow with the size of the script, each case beside make -rR doing the same
# work, the two in interleaved rounds (bench/interleave.py). Every row prints the two medians,
# their ratio, the A/A ratio of the same vexor command under a second name, the growth of each
# from one N to the next (10 times N should cost at most about 11 times the time) and the peak
# memory of each (maximum resident set, from /usr/bin/time). A row whose slower command takes
# over 10 s is timed in 3 rounds, the others in as many as about 3 s of it take, 5 to 30. The
# scripts live on tmpfs (/dev/shm) when there is one, so that the file-heavy rows do not measure
# the disk. With VEXOR_OLD naming another vexor binary, it runs in the same rounds, and the
# table adds its ratio to this one and its peak memory.
#
# Usage: bench/scaling_bench.sh [vexor-binary] [max-N] [case...]
#   vexor-binary  default build/release/vexor (built with the release preset when missing)
#   max-N         leave out the sizes above it (default 1000000), e.g. to time a slow binary
#   case          only these cases (default all): macros longmacros directive depline messages
#                 oneline createfile target nlines calls foreach skipped
#   ROUNDS        timed rounds of every row (default: as many as about 3 s take, 5 to 30, and
#                 3 for a row over 10 s)
#   VEXOR_OLD     another vexor binary to alternate with this one
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
vexor=${1:-$top/build/release/vexor}
max=${2:-1000000}
shift $(($# < 2 ? $# : 2))
cases=("$@")
((${#cases[@]})) ||
  cases=(macros longmacros directive depline messages oneline createfile target nlines calls foreach
    skipped)
if [ ! -x "$vexor" ]; then
  cmake --preset release -S "$top" >/dev/null && cmake --build --preset release >/dev/null
  vexor=$top/build/release/vexor
fi
vexor=$(cd "$(dirname "$vexor")" && pwd)/$(basename "$vexor")
for tool in make python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "scaling_bench: needs $tool" >&2; exit 1; }
done

work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT
export COMSPEC=/bin/sh

# Writes one case: $work/CASE-N/script.vxr, Makefile, and the arguments of each tool.
generate() {
  python3 - "$work" "$1" "$2" <<'PY'
import os, sys
work, case, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
d = os.path.join(work, f"{case}-{n}")
os.makedirs(d, exist_ok=True)
decls = [f"M{i} = value{i}" for i in range(1, n + 1)]
names = [f"T{i}" for i in range(1, n + 1)]
vargs, margs = "script.vxr", "-f Makefile"
def wrapped(words):         # a macro value continued over lines, 50 words a line
    lines = [" ".join(words[i:i + 50]) for i in range(0, len(words), 50)]
    return " \\\r\n".join(lines)
if case == "macros":        # a [MACROS] section of N declarations
    v = "[MACROS]\r\n" + "".join(l + "\r\n" for l in decls) + "[BUILD]\r\n"
    m = "".join(l + "\n" for l in decls) + "all: ;\n"
elif case == "longmacros":  # the same, name and value together past a macro node's 24 bytes
    longs = [f"LONG_MACRO_NAME_{i:07d} = a_value_long_enough_{i:07d}" for i in range(1, n + 1)]
    v = "[MACROS]\r\n" + "".join(l + "\r\n" for l in longs) + "[BUILD]\r\n"
    m = "".join(l + "\n" for l in longs) + "all: ;\n"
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
    v = "[BUILD]\r\n" + "".join(f"#{t}\r\n" for t in names) + "".join(f"[{t}]\r\n" for t in names)
    m = ("all: " + " ".join(names) + "\n" + "".join(f"{t}: ;\n" for t in names)
         + ".PHONY: all " + " ".join(names) + "\n")
elif case == "messages":    # N message lines
    v = "[BUILD]\r\n" + "<< message: x >>\r\n" * n
    m = "$(info x)\n" * n + "all: ;\n"
elif case == "oneline":     # one message of N references to a one-letter macro
    refs = "$(A)" * n
    v = f"[MACROS]\r\nA = a\r\n[BUILD]\r\n<< message: {refs} >>\r\n"
    m = f"A = a\n$(info {refs})\nall: ;\n"
elif case == "createfile":  # N files written from N sections (make: N $(file) as it reads)
    v = ("[BUILD]\r\n" + "".join(f"<< createfile: f{i}.txt, keep >>\r\n" for i in range(1, n + 1))
         + "".join(f"[f{i}.txt]\r\nline {i}\r\n" for i in range(1, n + 1)))
    # The same bytes: the CR before the ")" is kept, and $(file) adds the LF.
    m = "".join(f"$(file >f{i}.txt,line {i}\r)\n" for i in range(1, n + 1)) + "all: ;\n"
elif case == "target":      # the last of N sections run as the target
    v = "".join(f"[{t}]\r\n; body\r\n" for t in names)
    m = "".join(f"{t}: ;\n" for t in names)
    vargs, margs = f"script.vxr {names[-1]}", f"-f Makefile {names[-1]}"
elif case == "nlines":      # -n over N command lines
    v = "[BUILD]\r\n" + "echo x\r\n" * n
    m = "all:\n" + "\techo x\n" * n
    vargs, margs = "-n script.vxr", "-n -f Makefile"
elif case == "foreach":     # a loop over N words, one macro directive a word
    v = ("[MACROS]\r\nW = " + wrapped(names) + "\r\n[BUILD]\r\n<< foreach: W >>\r\n"
         "<< macro: X = $(%) >>\r\n<< endfor >>\r\n")
    m = "W = " + " ".join(names) + "\n$(foreach w,$(W),$(eval X := $(w)))\nall: ;\n"
elif case == "skipped":     # a branch of N lines that is not taken
    v = "[BUILD]\r\n<< if NOPE >>\r\n" + "echo x\r\n" * n + "<< endif >>\r\n"
    m = "ifdef NOPE\n" + "x := y\n" * n + "endif\nall: ;\n"
else:
    sys.exit(f"unknown case {case}")
open(os.path.join(d, "script.vxr"), "w", newline="").write(v)
open(os.path.join(d, "Makefile"), "w", newline="").write(m)
open(os.path.join(d, "vexor.args"), "w").write(vargs)
open(os.path.join(d, "make.args"), "w").write(margs)
PY
}

# "seconds kilobytes" of one run of the command in $1 (a string split at blanks).
peak() {
  # shellcheck disable=SC2086
  /usr/bin/time -f "%e %M" -o "$dir/time.out" $1 >/dev/null 2>&1 || true
  cat "$dir/time.out"
}

# Times one case at one N; appends "case n vexor make A/A old/new vexor_kb make_kb old_kb" (the
# last two fields "-" without VEXOR_OLD).
measure() {
  local case=$1 n=$2
  dir=$work/$1-$2
  generate "$case" "$n"
  cd "$dir"
  local vcmd="$vexor $(cat vexor.args)" mcmd="make -rR -s $(cat make.args)" ocmd okb=-
  read -r vs vkb < <(peak "$vcmd")
  read -r ms mkb < <(peak "$mcmd")
  if [ -n "${VEXOR_OLD:-}" ]; then
    ocmd="$VEXOR_OLD $(cat vexor.args)"
    read -r _ okb < <(peak "$ocmd")
  fi
  local rounds=${ROUNDS:-}
  [ -n "$rounds" ] || rounds=$(python3 -c "s = max($vs, $ms, 0.001)
print(3 if s > 10 else min(30, max(5, round(3 / s))))")
  python3 "$top/bench/interleave.py" --warmup 1 --rounds "$rounds" --json "$dir/result.json" \
    -v vexor "$vcmd" -n make "$mcmd" >/dev/null
  python3 - "$dir/result.json" "$case" "$n" "$vkb" "$mkb" "$okb" >>"$work/figures" <<'PY'
import json, sys
r = {x["name"]: x["median"] for x in json.load(open(sys.argv[1]))}
old = f"{r['vexor-old'] / r['vexor']}" if "vexor-old" in r else "-"
print(*sys.argv[2:4], r["vexor"], r["make"], r["vexor'"] / r["vexor"], old, *sys.argv[4:])
PY
  cd "$work"
  rm -rf "$dir"
}

: >"$work/figures"
for case in "${cases[@]}"; do
  for n in 1000 10000 100000 1000000; do
    [ "$n" -le "$max" ] || continue
    # One message of a million references is a line of 4 MB; make and vexor both take it, but
    # the row measures nothing the 100,000 row does not.
    [ "$case" = oneline ] && [ "$n" -gt 100000 ] && continue
    measure "$case" "$n"
    echo "done: $case $n" >&2
  done
done

python3 - "$work/figures" <<'PY'
import sys
rows = {}
for line in open(sys.argv[1]):
    case, n, v, m, aa, old, vkb, mkb, okb = line.split()
    rows.setdefault(case, []).append((int(n), float(v), float(m), float(aa), old, int(vkb),
                                      int(mkb), okb))
with_old = any(f[4] != "-" for figures in rows.values() for f in figures)
titles = {
    "macros": "[MACROS] with N declarations",
    "longmacros": "[MACROS] with N declarations of 50 characters",
    "directive": "N declarations + a directive of N references to the last",
    "depline": "a dependency line of N references (up to date)",
    "messages": "N << message: x >> lines (make: $(info x))",
    "oneline": "one message of N references (make: $(info ...))",
    "createfile": "N createfile directives and sections (make: N $(file))",
    "target": "the last of N sections as the target",
    "nlines": "-n over N command lines",
    "calls": "N targets called with \"#\" (make: N phony prerequisites)",
    "foreach": "foreach over N words, a macro directive each",
    "skipped": "a skipped branch of N lines (make: ifdef)",
}
print(f"{'case':<58} {'N':>7} {'vexor ms':>9} {'make ms':>9} {'ratio':>6} {'A/A':>6} "
      + (f"{'old':>6} " if with_old else "")
      + f"{'vexor x':>8} {'make x':>7} {'vexor MB':>9} {'make MB':>8}"
      + (f" {'old MB':>7}" if with_old else ""))
for case, figures in rows.items():
    prev = None
    for n, v, m, aa, old, vkb, mkb, okb in figures:
        grow_v = f"{v / prev[1]:.1f}" if prev else ""
        grow_m = f"{m / prev[2]:.1f}" if prev else ""
        print(f"{titles[case]:<58} {n:>7} {v * 1000:>9.1f} {m * 1000:>9.1f} {v / m:>6.2f} "
              f"{aa:>6.2f} " + (f"{float(old):>6.2f} " if with_old else "")
              + f"{grow_v:>8} {grow_m:>7} {vkb / 1024:>9.1f} {mkb / 1024:>8.1f}"
              + (f" {int(okb) / 1024:>7.1f}" if with_old else ""))
        prev = (n, v, m)
print("ratio: vexor median / make -rR median, in interleaved rounds; A/A: the same vexor command")
print("under a second name / vexor" + ("; old: the VEXOR_OLD binary / vexor" if with_old else "")
      + "; x: growth of the median from the previous N;")
print("MB: peak resident memory of one run")
PY
