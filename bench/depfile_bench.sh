#!/usr/bin/env bash
# Depfiles: a generated C project whose objects take their headers from the compiler's depfiles
# (cc -MMD -MP), built by make (including the .d files), ninja (deps = gcc) and vexor (a depfile
# directive before each dependency line). Source i includes the common header and every header
# h with (i + h) % 3 == 0, so one header is a prerequisite of about a third of the objects.
#  1. No-op: each tool builds the project once and must then launch nothing; the no-ops are
#     timed in interleaved rounds (bench/interleave.py), at each size given: vexor with the
#     command log (which keeps what each depfile listed, so that the depfile of an output its
#     command left unchanged is not looked at) and without it, beside the floor: bench/floor
#     reading the script and the log whole and calling stat once on each distinct source, header
#     and output (no depfile). With SYSCALLS set, the system calls (strace -c -f) and page faults
#     (/usr/bin/time -v) of one no-op each are counted too.
#  2. Touch one header (the first size only): each build recompiles what includes it and links;
#     the launched command lists of ninja and vexor must be the same set, and the two builds are
#     timed in interleaved rounds at one job (vexor runs one command at a time).
# make runs with -rR. The projects live on tmpfs (/dev/shm) when there is one.
#
# Usage: bench/depfile_bench.sh [SOURCES HEADERS]...   (default: 34 28, then 1000 30)
#   VEXOR_BUILD  build directory holding vexor (default build/release, built when missing)
#   ROUNDS       timed rounds (default 30; the touch builds run ROUNDS / 3)
#   VEXOR_OLD    another vexor binary to alternate with this one, in a project of its own, as
#                the two may keep different command logs
#   SYSCALLS     when set, also count each no-op's system calls and page faults
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/bench_setup.sh
. "$top/bench/bench_setup.sh"
release_build
vexor=$build/vexor
floor=$build/bench/floor
[ -x "$floor" ] || cmake --build "$build" --target floor >/dev/null
rounds=${ROUNDS:-30}
need_tools depfile_bench make ninja python3 cc ar
(($# % 2 == 0)) || { echo "usage: $0 [SOURCES HEADERS]..." >&2; exit 2; }
(($#)) || set -- 34 28 1000 30

work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT

# Writes the project of $1 sources and $2 headers, and its three build descriptions, into $3.
generate() {
  local sources=$1 headers=$2 dir=$3 i h name
  mkdir -p "$dir/src" "$dir/include" "$dir/obj"
  local names=() objs=()
  printf '#pragma once\nint common(void);\n' >"$dir/include/common.h"
  for ((h = 0; h < headers; h++)); do
    printf -v name 'h%02d' "$h"
    printf '#pragma once\nint %s(void);\n' "$name" >"$dir/include/$name.h"
  done
  for ((i = 0; i < sources; i++)); do
    printf -v name 's%04d' "$i"
    {
      echo '#include "common.h"'
      for ((h = 0; h < headers; h++)); do
        if (((i + h) % 3 == 0)); then printf '#include "h%02d.h"\n' "$h"; fi
      done
      printf 'int f%04d(void) { return %d; }\n' "$i" "$i"
    } >"$dir/src/$name.c"
    names+=("$name")
    objs+=("obj/$name.o")
  done
  printf '#include "common.h"\nint main(void) { return 0; }\n' >"$dir/src/main.c"
  printf '%s\n' "${objs[@]}" >"$dir/objs.rsp"

  local cflags="-O0 -Iinclude"
  {
    echo "OBJS = ${objs[*]}"
    echo "app: obj/main.o lib.a"
    printf '\tcc -o app obj/main.o lib.a\n'
    echo "lib.a: \$(OBJS)"
    printf '\trm -f lib.a && ar rcs lib.a $(OBJS)\n'
    echo "obj/%.o: src/%.c"
    printf '\tcc %s -MMD -MP -MF $@.d -c $< -o $@\n' "$cflags"
    echo "-include \$(OBJS:=.d) obj/main.o.d"
  } >"$dir/Makefile"

  {
    echo "rule cc"
    echo "  command = cc $cflags -MMD -MP -MF \$out.d -c \$in -o \$out"
    echo "  depfile = \$out.d"
    echo "  deps = gcc"
    echo "rule ar"
    echo "  command = rm -f \$out && ar rcs \$out \$in"
    echo "rule link"
    echo "  command = cc -o \$out \$in"
    for name in "${names[@]}" main; do echo "build obj/$name.o: cc src/$name.c"; done
    echo "build lib.a: ar ${objs[*]}"
    echo "build app: link obj/main.o lib.a"
    echo "default app"
  } >"$dir/build.ninja"

  local wrapped="" n=0
  for name in "${names[@]}"; do
    wrapped+=" $name"
    n=$((n + 1))
    if ((n % 50 == 0 && n < ${#names[@]})); then wrapped+=$' \\\r\n'; fi
  done
  local objwrapped="" word
  n=0
  for word in "${objs[@]}"; do
    objwrapped+=" $word"
    n=$((n + 1))
    if ((n % 50 == 0 && n < ${#objs[@]})); then objwrapped+=$' \\\r\n'; fi
  done
  # vexor with the command log, which keeps what each depfile listed, and without it (plain.vxr:
  # every depfile read on every run).
  local log
  for log in '<< commandlog: vexor.log >>\r\n' ''; do
  {
    printf '[MACROS]\r\nSRCS =%s\r\nOBJS =%s\r\n[BUILD]\r\n' "$wrapped" "$objwrapped"
    printf '%b' "$log"
    printf '<< foreach: SRCS >>\r\n<< depfile: obj/$(%%).o.d >>\r\n@obj/$(%%).o src/$(%%).c\r\n'
    printf 'cc %s -MMD -MP -MF obj/$(%%).o.d -c src/$(%%).c -o obj/$(%%).o\r\n' "$cflags"
    printf '<< endfor >>\r\n<< depfile: obj/main.o.d >>\r\n@obj/main.o src/main.c\r\n'
    printf 'cc %s -MMD -MP -MF obj/main.o.d -c src/main.c -o obj/main.o\r\n' "$cflags"
    printf '@lib.a $(OBJS)\r\nrm -f lib.a && ar rcs lib.a @objs.rsp\r\n'
    printf '@app obj/main.o lib.a\r\ncc -o app obj/main.o lib.a\r\n'
  } >"$dir/$([ -n "$log" ] && echo vexor || echo plain.vxr)"
  done
}

interleave() { python3 "$top/bench/interleave.py" "$@"; }

export COMSPEC=/bin/sh
first=1
for ((arg = 1; arg < $#; arg += 2)); do
  sources=${!arg}
  next=$((arg + 1))
  headers=${!next}
  echo "== $sources sources, $headers headers, depfiles"
  for tool in make ninja vexor ${VEXOR_OLD:+old}; do
    generate "$sources" "$headers" "$work/$tool-$sources"
  done
  (cd "$work/make-$sources" && make -rR -s -j"$(nproc)" >/dev/null)
  (cd "$work/ninja-$sources" && ninja >/dev/null)
  (cd "$work/make-$sources" && make -rR -q) || { echo "make's no-op would build" >&2; exit 1; }
  (cd "$work/ninja-$sources" && ninja -n | grep -qx 'ninja: no work to do.') ||
    { echo "ninja's no-op would build" >&2; exit 1; }
  builds=(vexor "$vexor" ${VEXOR_OLD:+old "$VEXOR_OLD"})
  for ((i = 0; i < ${#builds[@]}; i += 2)); do
    (cd "$work/${builds[i]}-$sources" && "${builds[i + 1]}" >/dev/null &&
      "${builds[i + 1]}" | grep -q '^Processes Launched :0.\?$') ||
      { echo "the no-op of ${builds[i + 1]} launched a process" >&2; exit 1; }
  done
  # The floor's list: each source, header and output once (the script names the objects twice).
  project=$work/vexor-$sources
  (cd "$project" && { ls "$project"/src/*.c "$project"/include/*.h "$project"/obj/*.o
    echo "$project/lib.a"; echo "$project/app"; } >floor-files.txt)
  floor_cmd="$floor $project/floor-files.txt $project/vexor $project/vexor.log"
  if [ -n "${SYSCALLS:-}" ] && command -v strace >/dev/null; then
    for tool in make ninja vexor vexor-without-log floor; do
      case $tool in
        make) cmd=(make -rR -s -C "$work/make-$sources") ;;
        ninja) cmd=(ninja -C "$work/ninja-$sources") ;;
        vexor) cmd=("$vexor") ;;
        vexor-without-log) cmd=("$vexor" plain) ;;
        floor) read -ra cmd <<<"$floor_cmd" ;;
      esac
      calls=$(cd "$project" && strace -f -c -o /dev/stdout "${cmd[@]}" 2>/dev/null |
        awk '/^100.00/ {print $4}' | tail -1)
      faults=$(cd "$project" && /usr/bin/time -v "${cmd[@]}" 2>&1 >/dev/null |
        awk -F': ' '/Minor/ {print $2}')
      echo "system calls: $tool $calls, page faults $faults"
    done
  fi
  interleave --warmup 3 --rounds "$rounds" --label "no-op" \
    -n make "make -rR -s -C $work/make-$sources" -n ninja "ninja -C $work/ninja-$sources" \
    -n floor "$floor_cmd" \
    -C "$project" --old-C "$work/old-$sources" \
    -v vexor "$vexor" -v vexor-without-log "$vexor plain"

  if ((first)); then
    first=0
    header=include/h01.h
    # Which commands each tool launches after one header changed: the same set. The archive's
    # line differs in its words only (vexor's names its members in a response file).
    archive_line='s/^rm -f lib.a && ar rcs lib.a .*/ar lib.a/'
    touched=("$work/ninja-$sources/$header" "$work/vexor-$sources/$header"
      ${VEXOR_OLD:+"$work/old-$sources/$header"})
    touch "${touched[@]}"
    (cd "$work/ninja-$sources" && ninja -j1 -v | sed -n 's/^\[[0-9]*\/[0-9]*\] //p' | sed "$archive_line" | sort) \
      >"$work/ninja.cmds"
    (cd "$work/vexor-$sources" && "$vexor" -v | sed -n 's/^>//p' | tr -d '\r' | sed "$archive_line" | sort) \
      >"$work/vexor.cmds"
    if ! diff "$work/ninja.cmds" "$work/vexor.cmds" >"$work/cmds.diff"; then
      echo "touch $header: ninja and vexor launched different commands:" >&2
      cat "$work/cmds.diff" >&2
      exit 1
    fi
    echo "touch $header: both launch the same $(wc -l <"$work/vexor.cmds") commands" \
      "($(grep -c -- ' -c ' "$work/vexor.cmds") compiles)"
    interleave --warmup 1 --rounds $((rounds / 3 > 3 ? rounds / 3 : 3)) \
      --prepare "touch ${touched[*]}" --label "touch one header, one job" \
      -n ninja "ninja -j1 -C $work/ninja-$sources" \
      -C "$work/vexor-$sources" --old-C "$work/old-$sources" -v vexor "$vexor"
  fi
done
