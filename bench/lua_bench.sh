#!/usr/bin/env bash
# A real project: Lua 5.4.4's liblua.a, lua and luac, built from the sources of its src/ as its
# Makefile builds them on Linux (gcc -std=gnu99 -O2 -Wall -Wextra -DLUA_COMPAT_5_3
# -DLUA_USE_LINUX, here with -MMD -MP for the headers; ar rcs; links with -lm -Wl,-E -ldl) into
# the output folder build/release-MACHINE-gccVERSION, with the same command lines by vexor (a
# script with [MACROS] ?= defaults, a foreach over the objects in one parallel block with a
# depfile and a dependency line each, the command log on, the archive and the two links), ninja
# (deps = gcc) and make -rR -s (-include of the .d files). Each tool builds in a copy of the
# tree of its own, on tmpfs when there is one.
#  1. Each tool builds once from clean at 4 jobs; the three sets of launched commands must be
#     the same (diff), the programs must run, and a second run of each must launch nothing.
#  2. From clean at N = 1, 4 and 15 jobs, in interleaved rounds (bench/interleave.py, with an
#     A/A pair): the prepare step removes the objects, depfiles, archive and programs, but keeps
#     vexor's command log (so the longest logged compiles start first) and ninja's log and deps.
#  3. The no-op of each tool after a build.
#
# The tarball is fetched from the Debian archive, or taken from LUA_TARBALL, and its sha256
# checked; it is unpacked into a temporary directory, never kept.
#
# Usage: bench/lua_bench.sh
#   VEXOR_BUILD  build directory holding vexor (default build/release, built when missing)
#   LUA_TARBALL  a local copy of lua5.4_5.4.4.orig.tar.gz (else it is downloaded)
#   ROUNDS       timed rounds of each from-clean row (default 5)
#   NOOP_ROUNDS  timed rounds of the no-op row (default 30)
#   JOBS         the values of N (default "1 4 15")
#   VEXOR_OLD    another vexor binary to alternate with this one, in a tree of its own
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/bench_setup.sh
. "$top/bench/bench_setup.sh"
release_build
vexor=$build/vexor
rounds=${ROUNDS:-5}
noop_rounds=${NOOP_ROUNDS:-30}
read -r -a jobs <<<"${JOBS:-1 4 15}"
need_tools lua_bench make ninja python3 gcc ar sha256sum

url=http://deb.debian.org/debian/pool/main/l/lua5.4/lua5.4_5.4.4.orig.tar.gz
sha256=164c7849653b80ae67bec4b7473b884bf5cc8d2dca05653475ec2ed27b9ebf61

work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")" lua-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
tarball=${LUA_TARBALL:-}
if [ -z "$tarball" ]; then
  tarball=$work/lua.tar.gz
  if command -v curl >/dev/null; then curl -fsSL -o "$tarball" "$url"; else wget -q -O "$tarball" "$url"; fi
fi
echo "$sha256  $tarball" | sha256sum -c --quiet - ||
  { echo "lua_bench: $tarball is not the Lua 5.4.4 tarball (sha256 differs)" >&2; exit 1; }
tar -xzf "$tarball" -C "$work"
lua=$work/lua-5.4.4
[ -f "$lua/src/lvm.c" ] || { echo "lua_bench: no lua-5.4.4/src in the tarball" >&2; exit 1; }

# The object lists of src/Makefile (CORE_O, LIB_O, then lua.o and luac.o), read from it.
list() { sed -n "s/^$1=[[:space:]]*//p" "$lua/src/Makefile" | sed 's/\.o//g'; }
core=$(list CORE_O)
libs=$(list LIB_O)
read -r -a objects <<<"$core $libs"
((${#objects[@]} == 32)) ||
  { echo "lua_bench: src/Makefile lists ${#objects[@]} objects, not 32" >&2; exit 1; }
out=build/release-$(gcc -dumpmachine)-gcc$(gcc -dumpversion)
cc="gcc -std=gnu99"
cflags="-O2 -Wall -Wextra -DLUA_COMPAT_5_3 -DLUA_USE_LINUX"
libflags="-lm -Wl,-E -ldl"
base_o=$(for o in "${objects[@]}"; do printf '%s/%s.o ' "$out" "$o"; done)
base_o=${base_o% }
base_macro=$(for o in "${objects[@]}"; do printf '$(OUT)/%s.o ' "$o"; done)
base_macro=${base_macro% }

# vexor: the compiles in one block, longest logged first; the archive runs alone (a simple
# command, started without the shell); the two links in a block of their own.
cat >"$lua/vexor" <<EOF
[MACROS]
CC ?= $cc
CFLAGS ?= $cflags
LIBS ?= $libflags
OUT ?= $out
CORE ?= $core
LIB ?= $libs
OBJECTS = \$(CORE) \$(LIB) lua luac
BASE = $base_macro

[BUILD]
<< commandlog: \$(OUT)/vexor.log >>
<< parallel >>
<< foreach: OBJECTS >>
<< depfile: \$(OUT)/\$(%).d >>
@\$(OUT)/\$(%).o src/\$(%).c
\$(CC) \$(CFLAGS) -MMD -MP -c src/\$(%).c -o \$(OUT)/\$(%).o
<< endfor >>
<< endparallel >>
@\$(OUT)/liblua.a \$(BASE)
ar rcs \$(OUT)/liblua.a \$(BASE)
<< parallel >>
@\$(OUT)/lua \$(OUT)/lua.o \$(OUT)/liblua.a
\$(CC) -o \$(OUT)/lua \$(OUT)/lua.o \$(OUT)/liblua.a \$(LIBS)
@\$(OUT)/luac \$(OUT)/luac.o \$(OUT)/liblua.a
\$(CC) -o \$(OUT)/luac \$(OUT)/luac.o \$(OUT)/liblua.a \$(LIBS)
<< endparallel >>
EOF

{
  echo "cc = $cc"
  echo "cflags = $cflags"
  echo "libs = $libflags"
  echo "rule cc"
  echo "  command = \$cc \$cflags -MMD -MP -c \$in -o \$out"
  echo "  depfile = \$dep"
  echo "  deps = gcc"
  echo "rule ar"
  echo "  command = ar rcs \$out \$in"
  echo "rule link"
  echo "  command = \$cc -o \$out \$in \$libs"
  for o in "${objects[@]}" lua luac; do
    printf 'build %s/%s.o: cc src/%s.c\n  dep = %s/%s.d\n' "$out" "$o" "$o" "$out" "$o"
  done
  echo "build $out/liblua.a: ar $base_o"
  echo "build $out/lua: link $out/lua.o $out/liblua.a"
  echo "build $out/luac: link $out/luac.o $out/liblua.a"
  echo "default $out/liblua.a $out/lua $out/luac"
} >"$lua/build.ninja"

{
  echo "CC = $cc"
  echo "CFLAGS = $cflags"
  echo "LIBS = $libflags"
  echo "OUT = $out"
  echo "BASE_O = \$(addprefix \$(OUT)/,\$(addsuffix .o,${objects[*]}))"
  echo "all: \$(OUT)/liblua.a \$(OUT)/lua \$(OUT)/luac"
  echo "\$(OUT)/liblua.a: \$(BASE_O)"
  printf '\tar rcs $@ $(BASE_O)\n'
  echo "\$(OUT)/lua: \$(OUT)/lua.o \$(OUT)/liblua.a"
  printf '\t$(CC) -o $@ $(OUT)/lua.o $(OUT)/liblua.a $(LIBS)\n'
  echo "\$(OUT)/luac: \$(OUT)/luac.o \$(OUT)/liblua.a"
  printf '\t$(CC) -o $@ $(OUT)/luac.o $(OUT)/liblua.a $(LIBS)\n'
  echo "\$(OUT)/%.o: src/%.c"
  printf '\t$(CC) $(CFLAGS) -MMD -MP -c $< -o $@\n'
  echo "-include \$(BASE_O:.o=.d) \$(OUT)/lua.d \$(OUT)/luac.d"
} >"$lua/Makefile.bench"
mv "$lua/Makefile" "$lua/Makefile.lua"
mv "$lua/Makefile.bench" "$lua/Makefile"

# One tree a tool; the output folder exists before the first build (no tool's command makes it).
trees=(vexor ninja make ${VEXOR_OLD:+old})
for tool in "${trees[@]}"; do
  cp -a "$lua" "$work/$tool"
  mkdir -p "$work/$tool/$out"
done
clean="rm -f $out/*.o $out/*.d $out/liblua.a $out/lua $out/luac"
export COMSPEC=/bin/sh

# 1. The first build of each, from clean at 4 jobs: the commands each launches, sorted.
(cd "$work/vexor" && "$vexor" -v -p:4 | sed -n 's/^>//p' | tr -d '\r' | sort) >"$work/vexor.cmds"
(cd "$work/ninja" && ninja -j4 -v | sed -n 's/^\[[0-9]*\/[0-9]*\] //p' | sort) >"$work/ninja.cmds"
(cd "$work/make" && make -rR -j4 | sort) >"$work/make.cmds"
if [ -n "${VEXOR_OLD:-}" ]; then (cd "$work/old" && "$VEXOR_OLD" -p:4 >/dev/null); fi
for tool in ninja make; do
  if ! diff "$work/$tool.cmds" "$work/vexor.cmds" >"$work/cmds.diff"; then
    echo "lua_bench: $tool and vexor launched different commands (< $tool, > vexor):" >&2
    cat "$work/cmds.diff" >&2
    exit 1
  fi
done
echo "from clean: vexor, ninja and make launch the same $(wc -l <"$work/vexor.cmds") commands" \
  "($(grep -c -- ' -c ' "$work/vexor.cmds") compiles, the archive, two links)"
for tool in "${trees[@]}"; do
  for program in lua luac; do
    "$work/$tool/$out/$program" -v >/dev/null ||
      { echo "lua_bench: $tool's $out/$program does not run" >&2; exit 1; }
  done
done
echo 'print(("lua runs: %d"):format(6 * 7))' >"$work/check.lua"
"$work/vexor/$out/lua" "$work/check.lua"
(cd "$work/vexor" && "$vexor" | grep -q '^Processes Launched :0.\?$') ||
  { echo "lua_bench: vexor's no-op launched a process" >&2; exit 1; }
(cd "$work/ninja" && ninja -n | grep -qx 'ninja: no work to do.') ||
  { echo "lua_bench: ninja's no-op would build" >&2; exit 1; }
(cd "$work/make" && make -rR -q) || { echo "lua_bench: make's no-op would build" >&2; exit 1; }

interleave() { python3 "$top/bench/interleave.py" "$@"; }
echo "machine: $(nproc) logical processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# 2. From clean, the logs kept. The warm-up round is the earlier build whose durations vexor's
# log holds (the first build above filled it already).
for n in "${jobs[@]}"; do
  interleave --warmup 1 --rounds "$rounds" --prepare "$clean" --label "from clean, N=$n" \
    -C "$work/ninja" -n ninja "ninja -j$n" -C "$work/make" -n make "make -rR -s -j$n" \
    -C "$work/vexor" --old-C "$work/old" -v vexor "$vexor -p:$n"
  echo "  load average $(cut -d' ' -f1-3 /proc/loadavg)"
done

# 3. The no-op, after the last build of each.
interleave --warmup 3 --rounds "$noop_rounds" --label "no-op" \
  -C "$work/ninja" -n ninja "ninja" -C "$work/make" -n make "make -rR -s" \
  -C "$work/vexor" --old-C "$work/old" -v vexor "$vexor"
echo "  load average $(cut -d' ' -f1-3 /proc/loadavg)"
