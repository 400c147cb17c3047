#!/usr/bin/env bash
# Writing N generated files: vexor's N createfile directives and sections beside make -rR writing
# the same bytes with N $(file) calls as it reads its makefile (make's quickest way to write
# files), and beside bench/replace_floor, which makes only the system calls each way of writing
# needs: the atomic replace vexor does (status, temporary, permission bits, write, close,
# rename) and the truncate in place make does (open, write, close). All of them run over files
# that exist already, in interleaved rounds (bench/interleave.py), on tmpfs when there is one.
# It prints the medians, vexor's against each of the others, and with SYSCALLS set the system
# calls each makes per file (strace -f -c, which takes long at a million files).
#
# Usage: bench/createfile_bench.sh [vexor-binary] [N]   (default build/release/vexor, 100000)
#   ROUNDS     timed rounds (default 5)
#   VEXOR_OLD  another vexor binary to alternate with this one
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
for tool in make python3 ${SYSCALLS:+strace}; do
  command -v "$tool" >/dev/null || { echo "createfile_bench: needs $tool" >&2; exit 1; }
done
work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - "$n" <<'PY'
import sys
n = int(sys.argv[1])
open("script.vxr", "w", newline="").write(
    "[BUILD]\r\n" + "".join(f"<< createfile: f{i}.txt, keep >>\r\n" for i in range(1, n + 1))
    + "".join(f"[f{i}.txt]\r\nline {i}\r\n" for i in range(1, n + 1)))
# The CR before the ")" is kept, and $(file) adds the LF: the bytes vexor writes.
open("Makefile", "w", newline="").write(
    "".join(f"$(file >f{i}.txt,line {i}\r)\n" for i in range(1, n + 1)) + "all: ;\n")
PY
export COMSPEC=/bin/sh
commands=(vexor "$vexor script.vxr" make "make -rR -s" replace "$floor $n"
  in-place "$floor $n in-place")
for ((i = 0; i < ${#commands[@]}; i += 2)); do
  ${commands[i + 1]} >/dev/null # the files exist before any timed run
  [ -z "${SYSCALLS:-}" ] || strace -f -c -o "$work/${commands[i]}.calls" ${commands[i + 1]} >/dev/null
  # Each writes the same bytes.
  cat f1.txt "f$n.txt" >"${commands[i]}.sample"
  cmp -s vexor.sample "${commands[i]}.sample" ||
    { echo "createfile_bench: ${commands[i]} writes other bytes than vexor" >&2; exit 1; }
done
python3 "$top/bench/interleave.py" --warmup 1 --rounds "${ROUNDS:-5}" --label "$n files" \
  -v "${commands[0]}" "${commands[1]}" -n "${commands[2]}" "${commands[3]}" \
  -n "${commands[4]}" "${commands[5]}" -n "${commands[6]}" "${commands[7]}"
if [ -n "${SYSCALLS:-}" ]; then
  printf 'system calls per file (strace -f -c):'
  for ((i = 0; i < ${#commands[@]}; i += 2)); do
    total=$(awk '$NF == "total" {print $4}' "$work/${commands[i]}.calls")
    printf ' %s %s' "${commands[i]}" "$(python3 -c "print(f'{$total / $n:.2f}')")"
  done
  echo
fi
