#!/bin/sh
# Runs the Windows build's tests: cross-builds vexor.exe and the unit tests with the mingw
# preset and runs the unit tests under wine; then builds the native end-to-end runner and runs
# it in Windows mode, so that every case runs vexor.exe under wine with wine's own cmd.exe as
# COMSPEC; then tests/example/windows.sh checks the example C project's Windows commands there.
# Arguments go to the end-to-end runner (for example --gtest_filter=...). Skips, and exits 0,
# when mingw-w64 or wine is missing;
# with CI=true a missing toolchain or wine is a failure instead.
#
#   VEXOR_NATIVE_BUILD  native build directory for the runner (default build/win-native)
#   VEXOR_E2E_WINE      the wine launcher (default: wine on PATH)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
native=${VEXOR_NATIVE_BUILD:-$root/build/win-native}

skip() {
  if [ "${CI:-}" = "true" ]; then
    echo "Windows suite FAILED: $1 (CI must run it: install g++-mingw-w64-x86-64, wine64 and wine)"
    exit 1
  fi
  echo "Windows suite SKIPPED: $1 (install g++-mingw-w64-x86-64, wine64 and wine to run it)"
  exit 0
}
command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 || skip "x86_64-w64-mingw32-g++ not found"
wine=${VEXOR_E2E_WINE:-$(command -v wine || true)}
[ -n "$wine" ] && [ -x "$wine" ] || skip "wine not found"
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || skip "wineserver not found"

echo "== cross-building vexor.exe and its unit tests (preset mingw)"
(cd "$root" && cmake --preset mingw >/dev/null && cmake --build --preset mingw)
exe=$root/build/mingw/vexor.exe
echo "== making and checking the Windows zip"
sh "$root/tests/packaging/zip_test.sh" "$root/build/mingw"

echo "== building the end-to-end runner in $native"
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$native" --target vexor_e2e_tests

# A fresh prefix for every run, removed afterwards; its server stays up for the whole suite so
# that each case does not pay for starting one.
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-wine-XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
mkdir "$WINEPREFIX"
# wineserver keeps its socket in /tmp/wine-*/server-<device>-<inode> of the prefix (both hex);
# it is left behind when the server ends, so the cleanup removes it.
server=$(printf 'server-%s-%x' "$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
  rm -rf "$work"
  for dir in /tmp/wine-*/"$server"; do
    [ -d "$dir" ] || continue
    rm -rf "$dir"
    rmdir "$(dirname "$dir")" 2>/dev/null || true  # wine's own directory, when nothing else uses it
  done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== preparing a wine prefix in $WINEPREFIX"
"$wineserver" -p </dev/null >/dev/null 2>&1 || {
  echo "Windows suite FAILED: wineserver did not start"
  exit 1
}
"$wine" wineboot --init </dev/null >"$work/wineboot.log" 2>&1 || {
  cat "$work/wineboot.log"
  echo "Windows suite FAILED: wineboot could not prepare the prefix"
  exit 1
}

status=0
echo "== running the Windows unit tests under wine"
# Through ctest, which puts CMAKE_CROSSCOMPILING_EMULATOR (wine) before the test program.
ctest --test-dir "$root/build/mingw" --output-on-failure --no-tests=error || status=$?
echo "== the status line on a console: its unit tests once more, on a terminal"
# Without a terminal wine gives a program no console and those tests skip; script(1) runs the
# test program on a pty, where wine makes it one. The console's bytes are wine's drawing of it:
# the results are read from the report instead.
script -qec "'$wine' '$root/build/mingw/tests/vexor_unit_tests.exe' \
  --gtest_filter='ConsoleStatusLine.*' --gtest_output=xml:Z:$work/console.xml" \
  /dev/null </dev/null >/dev/null 2>&1 || status=1
grep -q '<testsuites tests="2" failures="0" disabled="0" errors="0"' "$work/console.xml" &&
  ! grep -q '<skipped' "$work/console.xml" || {
  cat "$work/console.xml" 2>/dev/null
  echo "the console's status line tests did not all pass on a terminal"
  status=1
}

echo "== running the end-to-end suite against $exe under wine"
e2e() {
  VEXOR_E2E_MODE=windows VEXOR_E2E_BINARY=$exe VEXOR_E2E_WINE=$wine \
    "$native/tests/vexor_e2e_tests" "$@"
}
{
  e2e_status=0
  e2e "$@" 2>&1 || e2e_status=$?
  echo "$e2e_status" >"$work/e2e.status"
} | tee "$work/e2e.log"
e2e_status=$(cat "$work/e2e.status")
if [ "$e2e_status" -ne 0 ]; then
  # Under load wine now and then fails to start a process (cmd.exe's "echo" reported as a
  # process error). A case that failed is run once more, alone: a fault of vexor's fails
  # again, so only a few failures are tried again, and each is named here.
  failed=$(awk '/^\[  FAILED  \] [A-Za-z]/ { sub(/,$/, "", $4); print $4 }' "$work/e2e.log" |
    sort -u)
  count=$(printf '%s\n' "$failed" | grep -c . || true)
  if [ "$count" -ge 1 ] && [ "$count" -le 3 ]; then
    echo "== $count case(s) failed; each runs once more: $(echo $failed)"
    e2e_status=0
    for case in $failed; do
      e2e --gtest_filter="$case" || e2e_status=1
    done
  fi
fi
[ "$e2e_status" -eq 0 ] || status=1
echo "== the example C project's commands, vexor.exe -n under wine"
sh "$root/tests/example/windows.sh" "$exe" "$wine" "$root/examples/c-project" ||
  { [ "$status" -ne 0 ] || status=1; }
if [ "$status" -eq 0 ]; then
  echo "Windows suite passed"
else
  echo "Windows suite FAILED (status $status)"
fi
exit "$status"
