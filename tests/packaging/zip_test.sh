#!/bin/sh
# Makes the Windows zip from a mingw build tree and checks what it holds.
# Usage: zip_test.sh MINGW_BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-zip-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "zip test FAILED: $*"; exit 1; }
(cd "$work" && cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log") ||
  { cat "$work/cpack.log"; fail "cpack could not make the zip"; }
zip=$(ls "$work"/pkg/vexor-*-win64.zip 2>/dev/null | head -n 1)
[ -n "$zip" ] || fail "no vexor-*-win64.zip made"
top=$(basename "$zip" .zip)
unzip -Z1 "$zip" >"$work/contents"
for f in vexor.exe manual.md README.md LICENSE examples/hello.vxr examples/c-project/build.vxr; do
  grep -qx "$top/$f" "$work/contents" || fail "zip lacks $top/$f"
done
echo "zip test passed ($(basename "$zip"))"
