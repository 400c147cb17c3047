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
for f in vexor.exe manual.md manual.html timings.png README.md README.txt LICENSE examples/hello.vxr \
  examples/c-project/build.vxr; do
  grep -qx "$top/$f" "$work/contents" || fail "zip lacks $top/$f"
done
! grep -q '/\.git' "$work/contents" || fail "zip holds a version-control file"
(cd "$work" && unzip -q "$zip" "$top/README.txt" "$top/manual.html")

# README.txt: every line ends in CR LF, and it names the version.
readme=$work/$top/README.txt
[ -s "$readme" ] || fail "README.txt is empty"
[ "$(tr -cd '\n' <"$readme" | wc -c)" -eq "$(grep -c "$(printf '\r')\$" "$readme")" ] ||
  fail "a line of README.txt does not end in CR LF"
[ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "README.txt does not end in CR LF"
grep -q "vexor 1.0.6" "$readme" || fail "README.txt does not name the version"

# manual.html: a whole page, rendered from the manual, whose links reach their headings.
html=$work/$top/manual.html
grep -q '<meta charset="utf-8">' "$html" || fail "manual.html does not name its encoding"
grep -q '<h2 id="1-running-vexor">1. Running vexor</h2>' "$html" || fail "manual.html lacks the headings"
grep -o 'href="#[^"]*"' "$html" | sed 's/href="#//; s/"$//' | sort -u >"$work/links"
grep -o ' id="[^"]*"' "$html" | sed 's/ id="//; s/"$//' | sort -u >"$work/ids"
[ -s "$work/links" ] || fail "manual.html has no links to its headings"
unresolved=$(comm -23 "$work/links" "$work/ids")
[ -z "$unresolved" ] || fail "manual.html links to missing headings: $unresolved"
echo "zip test passed ($(basename "$zip"))"
