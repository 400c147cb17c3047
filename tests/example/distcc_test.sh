#!/bin/sh
# The manual's distcc recipe against a distccd this test starts on 127.0.0.1 with a port of its
# own: six compiles in a parallel block through "distcc gcc", with DISTCC_FALLBACK=0 so that a
# job that does not reach the daemon fails instead of compiling here, and the daemon's log must
# name each job as compiled. Usage: distcc_test.sh VEXOR   (exit 77, skipped, without distcc or
# gcc; with CI=true that is a failure)
set -eu
vexor=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
for tool in distcc distccd gcc; do
  if ! command -v $tool >/dev/null 2>&1; then
    [ "${CI:-}" = "true" ] && { echo "FAIL: $tool is not installed (.ci/run installs it)"; exit 1; }
    echo "SKIPPED: no $tool"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-distcc-XXXXXX")
daemon=
cleanup() {
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The daemon runs as nobody when the test runs as root: it must reach its log file.
chmod 755 "$work"
: >"$work/distccd.log"
chmod 666 "$work/distccd.log"
as_nobody=
[ "$(id -u)" -eq 0 ] && as_nobody="--user nobody"
# A port of its own: one another program holds already makes the daemon end at once, and the
# next candidate is tried.
start_daemon() {
  : >"$work/distccd.log"
  # shellcheck disable=SC2086
  distccd --daemon --no-detach --listen 127.0.0.1 --port "$port" --allow 127.0.0.1 $as_nobody \
    --jobs 4 --log-file "$work/distccd.log" --log-level info &
  daemon=$!
  i=0
  until grep -q "listening on 127.0.0.1:$port" "$work/distccd.log"; do
    kill -0 "$daemon" 2>/dev/null || { daemon=; return 1; }
    i=$((i + 1))
    [ $i -lt 100 ] || { kill "$daemon" 2>/dev/null; daemon=; return 1; }
    sleep 0.05
  done
}
attempt=0
until port=$((20000 + ($$ + attempt * 7919) % 20000)) && start_daemon; do
  attempt=$((attempt + 1))
  [ $attempt -lt 10 ] || { echo "FAIL: distccd did not start"; cat "$work/distccd.log"; exit 1; }
done

mkdir "$work/project" "$work/distcc"
cd "$work/project"
for n in 1 2 3 4 5 6; do
  printf 'int f%d(void) { return %d; }\n' $n $n >s$n.c
done
# The recipe: 127.0.0.1 (not localhost, which distcc compiles on without the daemon).
cat >vexor <<'VXR'
[MACROS]
SOURCES = s1 s2 s3 s4 s5 s6
CC = distcc gcc
[BUILD]
<< parallel >>
<< foreach: SOURCES >>
@$(%).o $(%).c
$(CC) -c $(%).c -o $(%).o
<< endfor >>
<< endparallel >>
VXR
status=0
DISTCC_HOSTS="127.0.0.1:$port/4" DISTCC_FALLBACK=0 DISTCC_DIR="$work/distcc" \
  "$vexor" -p:8 >"$work/out.log" 2>&1 || status=$?
failures=0
if [ $status -ne 0 ]; then
  echo "FAIL: vexor ended with status $status"
  cat "$work/out.log"
  failures=1
fi
for n in 1 2 3 4 5 6; do
  [ -f s$n.o ] || { echo "FAIL: s$n.o was not built"; failures=1; }
  grep -q "COMPILE_OK .* s$n\.c\$" "$work/distccd.log" ||
    { echo "FAIL: the daemon did not compile s$n.c"; failures=1; }
done
[ $failures -eq 0 ] || { cat "$work/distccd.log"; exit 1; }
echo "distcc recipe: six compiles on the daemon"
