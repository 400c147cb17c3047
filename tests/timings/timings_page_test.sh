#!/bin/sh
# Opens the timings page of a fixed timeline in headless chromium, from a file, and checks the
# document as its script left it: one bar per command, the table of the 20 slowest in order,
# the figures, the markup of a command line shown as text, and nothing on the console (the page
# logs nothing, so any console message is a fault).
# Usage: timings_page_test.sh WRITE_SAMPLE_PAGE
# Exits 77 (skipped) when chromium is missing, unless CI=true.
set -eu
. "$(dirname "$0")/../need_tool.sh"
need_tool chromium "timings page test"
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-timings-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$1" "$work/timings.html"

# The sandbox needs user namespaces, which a root process is refused.
sandbox=""
[ "$(id -u)" -ne 0 ] || sandbox="--no-sandbox"
status=0
timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/profile" $sandbox \
  --enable-logging=stderr --v=0 --dump-dom "file://$work/timings.html" \
  >"$work/dom.html" 2>"$work/console.log" || status=$?

failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
# How many times the fixed text $1 occurs in the file $2.
count() {
  grep -oF -- "$1" "$2" | wc -l | tr -d ' '
}
[ "$status" -eq 0 ] || fail "chromium exited with status $status"
# The document as one line per table, so a table's rows can be taken apart.
tr -d '\n' <"$work/dom.html" | sed 's|</table>|&\n|g' >"$work/tables.html"
grep -F '<table id="slowest"' "$work/tables.html" >"$work/slowest.html" || :
grep -F '<table id="figures"' "$work/tables.html" >"$work/figures.html" || :

grep -qF '<p id="status">done</p>' "$work/dom.html" ||
  fail "the page's script did not finish: $(grep -o '<p id="status"[^<]*' "$work/dom.html")"
[ "$(count 'class="bar' "$work/dom.html")" = 25 ] ||
  fail "$(count 'class="bar' "$work/dom.html") bars, not one for each of the 25 commands"
[ "$(count 'class="bar failed"' "$work/dom.html")" = 1 ] || fail "not one failed bar"
[ "$(count 'class="bar unfinished"' "$work/dom.html")" = 1 ] || fail "not one unfinished bar"
[ "$(count 'class="span target"' "$work/dom.html")" = 1 ] || fail "not one target span"
[ "$(count 'class="span wait"' "$work/dom.html")" = 6 ] || fail "not six wait spans"
# Two span lanes, the waits beneath the target they happen in, then the four slots.
[ "$(count 'class="lane"' "$work/dom.html")" = 6 ] || fail "not six lanes (2 of spans, 4 slots)"
# 20 rows under the heading row; the slowest first, ties in the order they started.
[ "$(count '<tr>' "$work/slowest.html")" = 21 ] ||
  fail "$(count '<tr>' "$work/slowest.html") rows in the table of the slowest, not 1 + 20"
order=$(grep -o '<td>[^<]*</td>' "$work/slowest.html" | head -3 | tr '\n' ' ')
[ "$order" = '<td>obj/lvm.o</td> <td>obj/unit8.o</td> <td>obj/unit17.o</td> ' ] ||
  fail "the slowest are not lvm, unit8, unit17: $order"
for figure in '<td>wall time</td><td>1.20 s</td>' \
  '<td>sum of command times</td><td>1.29 s</td>' '<td>parallelism</td><td>1.07</td>' \
  '<td>commands</td><td>25</td>' '<td>slots used</td><td>4</td>'; do
  grep -qF "$figure" "$work/figures.html" || fail "no figure $figure"
done
# The markup in a command line is text: escaped in the document, its script never run.
grep -qF '&lt;/script&gt;&lt;script&gt;document.title' "$work/dom.html" ||
  fail "the command line with markup is not shown as text"
grep -qF '<title>vexor timings</title>' "$work/dom.html" || fail "the title changed"
if grep -E 'Uncaught|:CONSOLE[:(]' "$work/console.log" >/dev/null; then
  fail "the console shows: $(grep -E 'Uncaught|:CONSOLE[:(]' "$work/console.log" | head -5)"
fi
if [ "$failures" -ne 0 ]; then
  echo "--- console"
  tail -20 "$work/console.log"
  echo "--- document"
  head -c 4000 "$work/dom.html"
  exit 1
fi
echo "timings page test passed"
