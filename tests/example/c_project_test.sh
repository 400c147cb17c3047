#!/bin/sh
# Builds examples/c-project from a copy with the built vexor and checks what a user relies on:
# a clean build, a second run that starts nothing, a rebuild of only what a changed source or
# header touches (the headers come from gcc's depfiles), a rebuild when the flags change (the
# command log), a failed compile tried again on the next run, the TEST target (and that it
# fails on a wrong result), a release build, -n on a clean tree writing nothing, and CLEAN.
# Usage: c_project_test.sh VEXOR PROJECT_DIR   (exit 77, skipped, when there is no C compiler)
set -eu
vexor=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
project=$(cd "$2" && pwd)

if command -v gcc >/dev/null 2>&1; then
  compiler=gcc
elif command -v cc >/dev/null 2>&1; then
  compiler=cc
else
  echo "SKIPPED: no gcc or cc"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-example-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$project" "$work/c-project"
rm -rf "$work/c-project/build"  # products of a build in the source tree are not ours
cd "$work/c-project"
unset COMSPEC  # the commands run with the default shell, as a user's would
failures=0

fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# Runs vexor -v with the given arguments; its output (line ends as LF) goes to out.log, its
# exit status to $status.
run() {
  status=0
  "$vexor" -v build CC=$compiler "$@" >"$work/raw.log" 2>&1 || status=$?
  tr -d '\r' <"$work/raw.log" >"$work/out.log"
}

show() {
  echo "--- vexor output:"
  cat "$work/out.log"
  echo "---"
}

expect_status() {
  [ "$status" -eq "$1" ] || { fail "$2: exit status $status, expected $1"; show; }
}

expect_launched() {
  grep -qx "Processes Launched :$1" "$work/out.log" || { fail "$2: expected $1 processes"; show; }
}

# The compile lines echoed by -v, as the names of the sources compiled, sorted: the compiles
# run side by side, and each echo comes when its compile ends.
compiled() {
  sed -n 's/^>.* -c \([a-z]*\.c\) -o .*$/\1/p' "$work/out.log" | sort | tr '\n' ' '
}

links() {
  grep -c '^>.* @build/debug/gcc.rsp$' "$work/out.log" || true
}

# Every file's time is set explicitly, in the past and in order, so no check depends on how
# fine the file system's clock is: sources 2020, build products 2021, a changed file 2022.
find . -exec touch -t 202001010000 {} +
# The project's own files; build/ is the one thing a build may add.
entries() {
  find . -mindepth 1 -maxdepth 1 ! -name build | sort
}
listing=$(entries)

# 1. A clean build: three compiles, one link, the program, config.h kept, no response file.
run
expect_status 0 "clean build"
expect_launched 5 "clean build"  # mkdir, three compiles, the link
[ "$(compiled)" = "count.c main.c options.c " ] || fail "clean build compiled: $(compiled)"
[ "$(links)" -eq 1 ] || fail "clean build: $(links) links"
[ -x build/debug/wordcount ] || fail "build/debug/wordcount was not built"
grep -qx '#define WORDCOUNT_MODE "debug"' build/debug/config.h 2>/dev/null ||
  fail "build/debug/config.h is missing or not the debug configuration"
[ -z "$(find . -name '*.rsp')" ] || fail "a response file was left: $(find . -name '*.rsp')"
[ "$(entries)" = "$listing" ] || fail "the build wrote outside build/: $(entries | tr '\n' ' ')"
[ "$(./build/debug/wordcount -V 2>&1)" = "wordcount 1.0 (debug build)" ] ||
  fail "the program reports: $(./build/debug/wordcount -V 2>&1)"
[ "$failures" -eq 0 ] || exit 1  # the later steps need this build

# 2. Nothing changed: nothing runs.
run
expect_status 0 "second run"
expect_launched 0 "second run"
if grep '^>' "$work/out.log" | grep -qv '^>cd '; then
  fail "second run echoed commands"
  show
fi

# 3. One source changed: its compile and the link, nothing else.
find build -exec touch -t 202101010000 {} +
touch -t 202201010000 count.c
run
expect_status 0 "after count.c changed"
expect_launched 2 "after count.c changed"
[ "$(compiled)" = "count.c " ] || fail "after count.c changed compiled: $(compiled)"
[ "$(links)" -eq 1 ] || fail "after count.c changed: $(links) links"

# 4. A header changed: the two sources that include it.
find build -exec touch -t 202101010000 {} +
touch -t 202201010000 count.h
run
expect_status 0 "after count.h changed"
[ "$(compiled)" = "count.c main.c " ] || fail "after count.h changed compiled: $(compiled)"

# The sources back to 2020 and the build products to 2021, as after step 1.
settle() {
  find . -path ./build -prune -o -exec touch -t 202001010000 {} +
  find build -exec touch -t 202101010000 {} +
}

# 4b. The other header: the two sources that include it.
settle
touch -t 202201010000 options.h
run
expect_status 0 "after options.h changed"
[ "$(compiled)" = "main.c options.c " ] || fail "after options.h changed compiled: $(compiled)"

# 4c. Other flags: every source again, by the command log, and again when they are taken back.
settle
run CFLAGS=-DWORDCOUNT_EXTRA_FLAG
expect_status 0 "with CFLAGS"
[ "$(compiled)" = "count.c main.c options.c " ] || fail "with CFLAGS compiled: $(compiled)"
run
[ "$(compiled)" = "count.c main.c options.c " ] || fail "without CFLAGS compiled: $(compiled)"
run
expect_launched 0 "after the flags came back"

# 4d. A compile that fails is tried again on the next run, although the source is put back as
# it was, older than the object: the command log remembers the failure.
settle
cp count.c "$work/count.c"
echo '#error broken on purpose' >>count.c
run
expect_status 1 "a failing compile"
[ "$(compiled)" = "count.c " ] || fail "the failing run compiled: $(compiled)"
grep -q '^failed	.*count.o	' build/debug/commands.log || fail "no failed record for count.o"
cp "$work/count.c" count.c
touch -t 202001010000 count.c
run
expect_status 0 "after the failed compile"
[ "$(compiled)" = "count.c " ] || fail "after the failed compile compiled: $(compiled)"
[ "$(links)" -eq 1 ] || fail "after the failed compile: $(links) links"

# 5. The script changed: config.h is written again, and what includes it is compiled.
settle
touch -t 202201010000 build.vxr
run
expect_status 0 "after build.vxr changed"
expect_launched 4 "after build.vxr changed"  # deleting config.h, two compiles, the link
[ "$(compiled)" = "count.c main.c " ] || fail "after build.vxr changed compiled: $(compiled)"
[ -f build/debug/config.h ] || fail "config.h was not written again"

# 6. TEST passes, and fails when the expected output is wrong.
run TEST
expect_status 0 "TEST"
grep -qx ' TEST passed ' "$work/out.log" || { fail "TEST did not pass"; show; }
cmp -s sample.expected build/debug/sample.out || fail "TEST: sample.out differs"
cp sample.expected "$work/sample.expected"
sed 's/39/40/' "$work/sample.expected" >sample.expected
run TEST
expect_status 1 "TEST with a wrong expectation"
grep -q ' TEST passed ' "$work/out.log" && fail "TEST passed against a wrong expectation"
cp "$work/sample.expected" sample.expected

# 7. MODE=release builds beside the debug build, with its own configuration.
run MODE=release
expect_status 0 "release build"
grep -q '^>.* -O2 .* -c main.c -o build/release/main.o$' "$work/out.log" ||
  { fail "release build: no optimised compile of main.c"; show; }
[ "$(./build/release/wordcount -V 2>&1)" = "wordcount 1.0 (release build)" ] ||
  fail "release program reports: $(./build/release/wordcount -V 2>&1)"
run MODE=fast
expect_status 1 "MODE=fast"

# 8. CLEAN removes every build product and nothing else.
run CLEAN
expect_status 0 "CLEAN"
[ ! -e build ] || fail "CLEAN left build/"
[ "$(entries)" = "$listing" ] || fail "CLEAN removed or left files: $(entries | tr '\n' ' ')"

# 9. -n on a clean tree shows the build and writes nothing (generated files included).
run -n
expect_status 0 "-n"
[ "$(compiled)" = "count.c main.c options.c " ] || fail "-n showed compiles: $(compiled)"
if [ -e build ] || [ "$(entries)" != "$listing" ]; then
  fail "-n left files: $(find . -mindepth 1 -maxdepth 1 | sort | tr '\n' ' ')"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "example C project: all checks passed"
