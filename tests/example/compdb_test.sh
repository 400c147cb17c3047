#!/bin/sh
# The compilation database of the example C project, read by a real consumer: after a build
# (config.h, which the sources include, is generated into the build directory),
# vexor build --compdb writes compile_commands.json, and clang-check -p checks every source
# with the commands it lists. Without the database clang-check cannot find config.h, so a pass
# shows the entries were read. Exits 77 (skipped) without gcc or clang-check, unless CI=true.
# Usage: compdb_test.sh VEXOR C_PROJECT_DIR
set -u
vexor=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
project=$2
. "$(dirname "$0")/../need_tool.sh"
for tool in gcc clang-check; do
  need_tool "$tool" "compdb test"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-compdb-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$project" "$work/c-project"
rm -rf "$work/c-project/build"
cd "$work/c-project" || exit 1
unset COMSPEC
failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

"$vexor" build >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the build"; }
"$vexor" build --compdb:compile_commands.json >"$work/out" 2>"$work/err" || fail "--compdb:FILE status $?"
[ -s "$work/out" ] && fail "--compdb:FILE printed on standard output: $(cat "$work/out")"
[ -s compile_commands.json ] || fail "no compile_commands.json"
"$vexor" build --compdb >"$work/stdout.json" 2>/dev/null || fail "--compdb status $?"
cmp -s compile_commands.json "$work/stdout.json" || fail "--compdb and --compdb:FILE differ"
# From elsewhere, -C runs the script as if started in the project: the same database.
(cd "$work" && "$vexor" -C c-project build --compdb >"$work/elsewhere.json" 2>/dev/null) ||
  fail "-C ... --compdb status $?"
cmp -s compile_commands.json "$work/elsewhere.json" || fail "-C changes the database"
for source in main.c count.c options.c; do
  grep -q "\"file\": \"$source\"" compile_commands.json || fail "no entry for $source"
done
grep -q "\"directory\": \"$(pwd -P)\"" compile_commands.json || fail "the directory is not the project's"

if ! clang-check -p . main.c count.c options.c >"$work/check.log" 2>&1; then
  cat "$work/check.log"
  fail "clang-check with the database"
fi
grep -qi "error\|skipping\|running without flags" "$work/check.log" &&
  { cat "$work/check.log"; fail "clang-check did not use the database cleanly"; }
mv compile_commands.json "$work/away.json"
clang-check -p . main.c >"$work/control.log" 2>&1 &&
  fail "clang-check passes without the database: the check proves nothing"

if [ "$failures" -ne 0 ]; then
  cat compile_commands.json "$work/away.json" 2>/dev/null
  echo "compdb test: $failures failed"
  exit 1
fi
echo "compdb test passed: clang-check read the entries of $(grep -c '"file"' "$work/away.json") sources"
