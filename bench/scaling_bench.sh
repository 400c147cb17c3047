#!/usr/bin/env bash
# How vexor's costs grow with the size of the script, each case beside make -rR doing the same
# work in the same hyperfine run. Every row prints the two medians, their ratio, the growth of
# each from one N to the next (10 times N should cost at most about 11 times the time) and the
# peak memory of each (maximum resident set, from /usr/bin/time). A row whose slower command
# takes over 10 s is timed 3 times, the others 5 to 30 times. The scripts live on tmpfs
# (/dev/shm) when there is one, so that the file-heavy rows do not measure the disk.
#
# Usage: bench/scaling_bench.sh [vexor-binary] [max-N] [case...]
#   vexor-binary  default build/release/vexor (built with the release preset when missing)
#   max-N         leave out the sizes above it (default 1000000), e.g. to time a slow binary
#   case          only these cases (default all): macros longmacros directive depline messages
#                 oneline createfile target nlines calls foreach skipped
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
for tool in hyperfine make python3 /usr/bin/time; do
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
elif case == "createfile":  # N files written from N sections (make: $(file) in N recipes)
    files = " ".join(f"f{i}.txt" for i in range(1, n + 1))
    v = ("[BUILD]\r\n" + "".join(f"<< createfile: f{i}.txt, keep >>\r\n" for i in range(1, n + 1))
         + "".join(f"[f{i}.txt]\r\nline {i}\r\n" for i in range(1, n + 1)))
    # The files are phony too: vexor writes every file on every run, and a file target that
    # exists would leave make nothing to do after its first run but a stat of each.
    m = ("all: " + files + "\n"
         + "".join(f"f{i}.txt:\n\t$(file >$@,line {i})\n" for i in range(1, n + 1))
         + ".PHONY: all " + files + "\n")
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

# Times one case at one N; appends "case n vexor_median make_median vexor_kb make_kb".
measure() {
  local case=$1 n=$2
  dir=$work/$1-$2
  generate "$case" "$n"
  cd "$dir"
  local vcmd="$vexor $(cat vexor.args)" mcmd="make -rR -s $(cat make.args)"
  read -r vs vkb < <(peak "$vcmd")
  read -r ms mkb < <(peak "$mcmd")
  local runs=(--min-runs 5 --max-runs 30)
  if python3 -c "import sys; sys.exit(0 if max($vs, $ms) > 10 else 1)"; then runs=(-m 3 -M 3); fi
  hyperfine -N --warmup 1 "${runs[@]}" --style none --export-json "$dir/result.json" \
    -n vexor "$vcmd" -n make "$mcmd" >"$dir/hyperfine.log" 2>&1 ||
    { cat "$dir/hyperfine.log" >&2; exit 1; }
  python3 - "$dir/result.json" "$case" "$n" "$vkb" "$mkb" >>"$work/figures" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(sys.argv[2], sys.argv[3], r[0]["median"], r[1]["median"], sys.argv[4], sys.argv[5])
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
    case, n, v, m, vkb, mkb = line.split()
    rows.setdefault(case, []).append((int(n), float(v), float(m), int(vkb), int(mkb)))
titles = {
    "macros": "[MACROS] with N declarations",
    "longmacros": "[MACROS] with N declarations of 50 characters",
    "directive": "N declarations + a directive of N references to the last",
    "depline": "a dependency line of N references (up to date)",
    "messages": "N << message: x >> lines (make: $(info x))",
    "oneline": "one message of N references (make: $(info ...))",
    "createfile": "N createfile directives and sections (make: $(file))",
    "target": "the last of N sections as the target",
    "nlines": "-n over N command lines",
    "calls": "N targets called with \"#\" (make: N phony prerequisites)",
    "foreach": "foreach over N words, a macro directive each",
    "skipped": "a skipped branch of N lines (make: ifdef)",
}
print(f"{'case':<58} {'N':>7} {'vexor ms':>9} {'make ms':>9} {'ratio':>6} "
      f"{'vexor x':>8} {'make x':>7} {'vexor MB':>9} {'make MB':>8}")
for case, figures in rows.items():
    prev = None
    for n, v, m, vkb, mkb in figures:
        grow_v = f"{v / prev[1]:.1f}" if prev else ""
        grow_m = f"{m / prev[2]:.1f}" if prev else ""
        print(f"{titles[case]:<58} {n:>7} {v * 1000:>9.1f} {m * 1000:>9.1f} {v / m:>6.2f} "
              f"{grow_v:>8} {grow_m:>7} {vkb / 1024:>9.1f} {mkb / 1024:>8.1f}")
        prev = (n, v, m)
print("ratio: vexor median / make -rR median; x: growth of the median from the previous N;")
print("MB: peak resident memory of one run")
PY
