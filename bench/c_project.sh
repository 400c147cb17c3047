# The generated C project the build benchmarks share; sourced by them, not run.
# Each object is built from its .c and every header, an archive holds the objects, and a program
# is linked from main.o and the archive; make, ninja and vexor each get the same graph.

# Writes the project of $1 sources and $2 headers, and its three build descriptions, into $3;
# with $4 set to "parallel", vexor's compiles stand in a parallel block.
generate() {
  local sources=$1 headers=$2 dir=$3 i h
  mkdir -p "$dir/src" "$dir/include" "$dir/obj"
  local names=() hdrs=() objs=()
  for ((h = 0; h < headers; h++)); do
    printf -v name 'h%02d' "$h"
    printf '#pragma once\nint %s(void);\n' "$name" >"$dir/include/$name.h"
    hdrs+=("include/$name.h")
  done
  local includes=""
  for name in "${hdrs[@]}"; do includes+="#include \"${name#include/}\""$'\n'; done
  for ((i = 0; i < sources; i++)); do
    printf -v name 's%04d' "$i"
    printf '%sint f%04d(void) { return %d; }\n' "$includes" "$i" "$i" >"$dir/src/$name.c"
    names+=("$name")
    objs+=("obj/$name.o")
  done
  printf '%sint main(void) { return 0; }\n' "$includes" >"$dir/src/main.c"
  # The archive's members for vexor, whose command lines are at most 1,024 characters.
  printf '%s\n' "${objs[@]}" >"$dir/objs.rsp"

  local cflags="-O0 -Iinclude"
  {
    echo "HDRS = ${hdrs[*]}"
    echo "OBJS = ${objs[*]}"
    echo "app: obj/main.o lib.a"
    printf '\tcc -o app obj/main.o lib.a\n'
    echo "lib.a: \$(OBJS)"
    printf '\trm -f lib.a && ar rcs lib.a $(OBJS)\n'
    echo "obj/%.o: src/%.c \$(HDRS)"
    printf '\tcc %s -c $< -o $@\n' "$cflags"
  } >"$dir/Makefile"

  {
    echo "rule cc"
    echo "  command = cc $cflags -c \$in -o \$out"
    echo "rule ar"
    echo "  command = rm -f \$out && ar rcs \$out \$in"
    echo "rule link"
    echo "  command = cc -o \$out \$in"
    for name in "${names[@]}" main; do
      echo "build obj/$name.o: cc src/$name.c | ${hdrs[*]}"
    done
    echo "build lib.a: ar ${objs[*]}"
    echo "build app: link obj/main.o lib.a"
    echo "default app"
  } >"$dir/build.ninja"

  # Macro values continue over lines with a trailing "\", 50 words a line.
  wrap() {
    local n=0 word
    for word in "$@"; do
      printf ' %s' "$word"
      n=$((n + 1))
      if ((n % 50 == 0 && n < $#)); then printf ' \\\r\n'; fi
    done
  }
  {
    printf '[MACROS]\r\n'
    printf 'SRCS =%s\r\n' "$(wrap "${names[@]}")"
    printf 'HDRS =%s\r\n' "$(wrap "${hdrs[@]}")"
    printf 'OBJS =%s\r\n' "$(wrap "${objs[@]}")"
    printf '[BUILD]\r\n'
    if [ "${4:-}" = parallel ]; then printf '<< parallel >>\r\n'; fi
    printf '<< foreach: SRCS >>\r\n'
    printf '@obj/$(%%).o src/$(%%).c $(HDRS)\r\n'
    printf 'cc %s -c src/$(%%).c -o obj/$(%%).o\r\n' "$cflags"
    printf '<< endfor >>\r\n'
    printf '@obj/main.o src/main.c $(HDRS)\r\n'
    printf 'cc %s -c src/main.c -o obj/main.o\r\n' "$cflags"
    if [ "${4:-}" = parallel ]; then printf '<< endparallel >>\r\n'; fi
    printf '@lib.a $(OBJS)\r\n'
    printf 'rm -f lib.a && ar rcs lib.a @objs.rsp\r\n'
    printf '@app obj/main.o lib.a\r\n'
    printf 'cc -o app obj/main.o lib.a\r\n'
  } >"$dir/vexor"

  # The floor's list: the words of every dependency line, in the script's order.
  {
    for name in "${names[@]}" main; do printf '%s\n' "obj/$name.o" "src/$name.c" "${hdrs[@]}"; done
    printf '%s\n' lib.a "${objs[@]}" app obj/main.o lib.a
  } >"$dir/files.txt"
}
