#!/usr/bin/env bash
# The no-op build: a generated C project whose every output is up to date, built by make, ninja
# and vexor from the same graph (each object from its .c and every header, an archive of the
# objects, a program linked from main.o and the archive). Each tool builds the project once,
# must then launch nothing, and the three no-ops are timed in interleaved rounds
# (bench/interleave.py) beside the floor: bench/floor reading the list of files the dependency
# lines name (every header once per object, as the script names them) and calling stat on each
# distinct one once. make runs with -rR, so that its built-in rules and variables cost it
# nothing the others do not do. The projects live on tmpfs (/dev/shm) when there is one, so
# that the disk is not measured.
#
# Usage: bench/noop_bench.sh [SOURCES HEADERS]...   (default: 34 28, then 1000 30)
#   VEXOR_BUILD  build directory holding vexor (default build/release, built when missing)
#   ROUNDS       timed rounds (default 30)
#   SYSCALLS     when set, also count each no-op's system calls with strace
#   VEXOR_OLD    another vexor binary to alternate with this one (in the same project)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/bench_setup.sh
. "$top/bench/bench_setup.sh"
release_build
vexor=$build/vexor
floor=$build/bench/floor
[ -x "$floor" ] || cmake --build "$build" --target floor >/dev/null
rounds=${ROUNDS:-30}
need_tools noop_bench make ninja python3 cc ar
(($# % 2 == 0)) || { echo "usage: $0 [SOURCES HEADERS]..." >&2; exit 2; }
(($#)) || set -- 34 28 1000 30

work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/c_project.sh
. "$top/bench/c_project.sh"

export COMSPEC=/bin/sh
for ((arg = 1; arg < $#; arg += 2)); do
  sources=${!arg}
  next=$((arg + 1))
  headers=${!next}
  echo "== $sources sources, $headers headers"
  for tool in make ninja vexor; do
    generate "$sources" "$headers" "$work/$tool-$sources"
  done
  # One real build each; then a no-op must launch nothing.
  (cd "$work/make-$sources" && make -rR -s -j"$(nproc)" >/dev/null)
  (cd "$work/ninja-$sources" && ninja >/dev/null)
  (cd "$work/vexor-$sources" && "$vexor" >/dev/null)
  (cd "$work/make-$sources" && make -rR -q) || { echo "make's no-op would build" >&2; exit 1; }
  (cd "$work/ninja-$sources" && ninja -n | grep -qx 'ninja: no work to do.') ||
    { echo "ninja's no-op would build" >&2; exit 1; }
  for binary in "$vexor" ${VEXOR_OLD:+"$VEXOR_OLD"}; do
    (cd "$work/vexor-$sources" && "$binary" | grep -qE $'^Processes Launched :0\r?$') ||
      { echo "the no-op of $binary launched a process" >&2; exit 1; }
  done

  if [ -n "${SYSCALLS:-}" ] && command -v strace >/dev/null; then
    # System calls of one no-op each, the total line of strace's summary.
    for tool in make ninja vexor floor; do
      case $tool in
        make) cmd=(make -rR -s -C "$work/make-$sources") ;;
        ninja) cmd=(ninja -C "$work/ninja-$sources") ;;
        vexor) cmd=("$vexor") ;;
        floor) cmd=("$floor" files.txt) ;;
      esac
      calls=$(cd "$work/vexor-$sources" && strace -f -c -o /dev/stdout "${cmd[@]}" 2>/dev/null |
        awk '/^100.00/ {print $4}' | tail -1)
      echo "system calls: $tool $calls"
    done
  fi
  # vexor and the floor run in vexor's project directory; make and ninja change to theirs by -C.
  (cd "$work/vexor-$sources" && python3 "$top/bench/interleave.py" --warmup 3 --rounds "$rounds" \
    --label "no-op" -n make "make -rR -s -C $work/make-$sources" \
    -n ninja "ninja -C $work/ninja-$sources" -v vexor "$vexor" -n floor "$floor files.txt")
done
