#!/bin/sh
# Builds the program as it is shipped (optimised, hardened, stripped by CPack) in its own tree,
# makes the Debian package and runs lintian --pedantic on it: any error, warning or pedantic
# tag fails the test. Exits 77 (skipped) when lintian is missing, unless CI=true.
# Usage: lintian_test.sh SOURCE_DIR WORK_BUILD_DIR
set -eu
source=$(cd "$1" && pwd)
build=$2
fail() { echo "lintian test FAILED: $*"; exit 1; }
if ! command -v lintian >/dev/null 2>&1; then
  [ "${CI:-}" = "true" ] && fail "lintian not found (CI=true)"
  echo "lintian test SKIPPED: lintian not found"
  exit 77
fi
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXOR_TESTS=OFF \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; fail "configure"; }
cmake --build "$build" >"$build.build.log" 2>&1 || { cat "$build.build.log"; fail "build"; }
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >"$build.cpack.log" 2>&1) || { cat "$build.cpack.log"; fail "cpack"; }
deb=$(ls "$build"/packages/vexor_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no vexor_*.deb made"
# Lintian warns on standard error when it runs as root; that is no finding about the package.
status=0
lintian --pedantic --display-info --fail-on error,warning,pedantic "$deb" >"$build.lintian.log" 2>&1 ||
  status=$?
grep -v "running with root privileges" "$build.lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors, warnings or pedantic tags for $(basename "$deb")"
echo "lintian test passed ($(basename "$deb"))"
