#!/usr/bin/env bash
# Writing N generated files: vexor's N createfile directives and sections beside make -rR writing
# the same files with $(file) in N phony recipes, and beside bench/replace_floor, which makes only
# the system calls each way of writing needs: the atomic replace vexor does (status, temporary,
# permission bits, write, close, rename) and the truncate in place make does (open, write, close).
# All four run over files that exist already, in one hyperfine run, on tmpfs when there is one.
# It prints the medians, each against make's, and with SYSCALLS set the system calls each makes
# per file (strace -f -c, which takes long at a million files).
#
# Usage: bench/createfile_bench.sh [vexor-binary] [N]   (default build/release/vexor, 100000)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
vexor=${1:-$top/build/release/vexor}
n=${2:-100000}
floor=$(dirname "$vexor")/bench/replace_floor
if [ ! -x "$vexor" ] || [ ! -x "$floor" ]; then
  cmake --preset release -S "$top" >/dev/null && cmake --build --preset release >/dev/null
  vexor=$top/build/release/vexor
  floor=$top/build/release/bench/replace_floor
fi
vexor=$(cd "$(dirname "$vexor")" && pwd)/$(basename "$vexor")
floor=$(cd "$(dirname "$floor")" && pwd)/$(basename "$floor")
for tool in hyperfine make python3 ${SYSCALLS:+strace}; do
  command -v "$tool" >/dev/null || { echo "createfile_bench: needs $tool" >&2; exit 1; }
done
work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - "$n" <<'PY'
import sys
n = int(sys.argv[1])
files = " ".join(f"f{i}.txt" for i in range(1, n + 1))
open("script.vxr", "w", newline="").write(
    "[BUILD]\r\n" + "".join(f"<< createfile: f{i}.txt, keep >>\r\n" for i in range(1, n + 1))
    + "".join(f"[f{i}.txt]\r\nline {i}\r\n" for i in range(1, n + 1)))
open("Makefile", "w").write(
    f"all: {files}\n" + "".join(f"f{i}.txt:\n\t$(file >$@,line {i})\n" for i in range(1, n + 1))
    + f".PHONY: all {files}\n")
PY
export COMSPEC=/bin/sh
commands=(vexor "$vexor script.vxr" make "make -rR -s" replace "$floor $n"
  in-place "$floor $n in-place")
for ((i = 0; i < ${#commands[@]}; i += 2)); do
  ${commands[i + 1]} >/dev/null # the files exist before any timed run
  [ -z "${SYSCALLS:-}" ] || strace -f -c -o "$work/${commands[i]}.calls" ${commands[i + 1]} >/dev/null
done
args=()
for ((i = 0; i < ${#commands[@]}; i += 2)); do args+=(-n "${commands[i]}" "${commands[i + 1]}"); done
hyperfine -N --warmup 1 --min-runs 3 --max-runs 10 --style none --export-json "$work/result.json" \
  "${args[@]}" >"$work/hyperfine.log" 2>&1 || { cat "$work/hyperfine.log" >&2; exit 1; }
python3 - "$work" "$n" <<'PY'
import json, os, sys
work, n = sys.argv[1], int(sys.argv[2])
r = {x["command"]: x["median"] for x in json.load(open(f"{work}/result.json"))["results"]}
print(f"{n} files, medians (against make -rR); system calls per file (strace -f -c)")
for name, median in r.items():
    calls = ""
    if os.path.exists(f"{work}/{name}.calls"):
        total = next(l for l in open(f"{work}/{name}.calls") if l.split()[-1:] == ["total"])
        calls = f"{int(total.split()[3]) / n:>5.2f}"
    print(f"  {name:<9} {median * 1000:>10.1f} ms {median / r['make']:>6.2f}   {calls}")
PY
