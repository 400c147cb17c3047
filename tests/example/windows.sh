#!/bin/sh
# The Windows side of examples/c-project: runs vexor.exe -n under wine, where COMSPEC is wine's
# cmd.exe, in a copy of the project, and checks the commands it shows for cl.exe (the default
# there) and for gcc, and for CLEAN. -n starts no process, so no compiler is needed; the run
# must leave the copy as it was. Then a real run over up-to-date products must start nothing.
# Called by tests/windows/run.sh inside its wine prefix.
# Usage: windows.sh VEXOR_EXE WINE PROJECT_DIR
set -eu
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
wine=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-example-win-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$3" "$work/c-project"
rm -rf "$work/c-project/build"
cd "$work/c-project"
listing=$(ls -A)
failures=0

# Runs vexor.exe -n with the given arguments and checks that its output holds each of the
# lines read from standard input, in that order, and that the copy is unchanged.
check() {
  name=$1
  shift
  status=0
  "$wine" "$exe" -n build "$@" </dev/null >"$work/raw.log" 2>&1 || status=$?
  tr -d '\r' <"$work/raw.log" >"$work/out.log"
  grep '^>' "$work/out.log" >"$work/shown.log" || true
  cat >"$work/want.log"
  ok=1
  [ "$status" -eq 0 ] || { echo "FAIL $name: exit status $status"; ok=0; }
  # The wanted lines must appear in order among the lines shown.
  awk 'BEGIN { n = 0; i = 0 }
       NR == FNR { want[n++] = $0; next }
       i < n && $0 == want[i] { i++ }
       END { exit i == n ? 0 : 1 }' "$work/want.log" "$work/shown.log" ||
    { echo "FAIL $name: the commands shown differ"; ok=0; }
  [ "$(ls -A)" = "$listing" ] || { echo "FAIL $name: the run left: $(ls -A | tr '\n' ' ')"; ok=0; }
  if [ "$ok" -eq 0 ]; then
    echo "--- wanted:"; cat "$work/want.log"; echo "--- vexor.exe printed:"; cat "$work/out.log"
    failures=$((failures + 1))
  fi
}

check "cl (default)" <<'LINES'
>(if not exist build\debug\ mkdir build\debug) && type nul > build\debug\dir.stamp
>cd build\debug
>cl /nologo /W4 /D_CRT_SECURE_NO_WARNINGS /Od /Z7 /Ibuild\debug /sourceDependencies build\debug\main.json /c main.c /Fobuild\debug\main.obj
>cl /nologo /W4 /D_CRT_SECURE_NO_WARNINGS /Od /Z7 /Ibuild\debug /sourceDependencies build\debug\count.json /c count.c /Fobuild\debug\count.obj
>cl /nologo /W4 /D_CRT_SECURE_NO_WARNINGS /Od /Z7 /Ibuild\debug /sourceDependencies build\debug\options.json /c options.c /Fobuild\debug\options.obj
>cl /nologo @build\debug\cl.rsp
LINES

check "gcc, release" TOOLCHAIN=gcc MODE=release <<'LINES'
>(if not exist build\release\ mkdir build\release) && type nul > build\release\dir.stamp
>gcc -std=c99 -Wall -Wextra -pedantic -O2 -DNDEBUG -Ibuild/release -MMD -MP -c main.c -o build/release/main.o
>gcc -std=c99 -Wall -Wextra -pedantic -O2 -DNDEBUG -Ibuild/release -MMD -MP -c count.c -o build/release/count.o
>gcc -std=c99 -Wall -Wextra -pedantic -O2 -DNDEBUG -Ibuild/release -MMD -MP -c options.c -o build/release/options.o
>gcc @build/release/gcc.rsp
LINES

check "CLEAN" CLEAN <<'LINES'
>if exist build\ rmdir /s /q build
LINES

# Up to date (the products stand in for a finished build, newer than every source, with the
# JSON depfiles cl writes): the run, not -n this time, must start nothing, which checks the
# Windows paths of the dependency lines and the reading of those depfiles.
find . -exec touch -t 202001010000 {} +
mkdir -p build/debug
for source in main count options; do
  printf '{\r\n  "Version": "1.1",\r\n  "Data": {\r\n    "Source": "%s.c",\r\n    "Includes": [\r\n      "options.h",\r\n      "build\\\\debug\\\\config.h"\r\n    ]\r\n  }\r\n}\r\n' \
    "$source" >"build/debug/$source.json"
done
for f in dir.stamp config.h main.obj count.obj options.obj wordcount.exe main.json count.json \
  options.json; do
  touch -t 202101010000 "build/debug/$f"
done
status=0
"$wine" "$exe" build </dev/null >"$work/raw.log" 2>&1 || status=$?
tr -d '\r' <"$work/raw.log" >"$work/out.log"
if [ "$status" -ne 0 ] || ! grep -qx 'Processes Launched :0' "$work/out.log"; then
  echo "FAIL up to date: status $status, or processes were started:"
  cat "$work/out.log"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "example C project under wine: $failures case(s) failed"
  exit 1
fi
echo "example C project under wine: cl, gcc and CLEAN commands as expected, up to date runs nothing"
