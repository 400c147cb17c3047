#!/bin/sh
# Runs examples/hello.vxr as the README's quick start does, in a copy, and checks that it runs
# its lines and leaves the directory exactly as it found it.
# Usage: hello_test.sh VEXOR EXAMPLES_DIR
set -eu
vexor=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-hello-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/examples"
cp "$2/hello.vxr" "$work/examples/"
touch -t 202001010000 "$work/examples/hello.vxr"  # older than the hello.txt the run writes
cd "$work/examples"

status=0
env -u COMSPEC "$vexor" -v hello >"$work/raw.log" 2>&1 || status=$?
tr -d '\r' <"$work/raw.log" >"$work/out.log"
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
[ "$status" -eq 0 ] || fail "exit status $status"
for line in 'Hello from hello' 'compiling main.c' 'compiling my_file.c' 'release build' \
  'Processes Launched :5' 'Process Errors     :0'; do
  grep -qx "$line" "$work/out.log" || fail "no line: $line"
done
grep -q 'making hello.txt' "$work/out.log" && fail "the guarded line ran though hello.txt is newer"
[ "$(ls -A)" = "hello.vxr" ] || fail "the run left: $(ls -A | tr '\n' ' ')"
if [ "$failures" -ne 0 ]; then
  cat "$work/out.log"
  exit 1
fi
echo "hello example: all checks passed"
