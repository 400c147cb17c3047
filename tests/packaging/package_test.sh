#!/bin/sh
# Installs a built tree into a temporary prefix and checks it, then makes the Debian package,
# lists it, and installs and removes it with dpkg in a private root.
# Usage: package_test.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vexor-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package test FAILED: $*"; exit 1; }

# Files every install must hold, relative to the prefix.
expected="bin/vexor
share/man/man1/vexor.1
share/doc/vexor/README.md
share/doc/vexor/LICENSE
share/doc/vexor/manual.md
share/doc/vexor/examples/hello.vxr
share/doc/vexor/examples/c-project/build.vxr
share/bash-completion/completions/vexor
share/vim/vimfiles/syntax/vexor.vim
share/vim/vimfiles/ftdetect/vexor.vim
share/vexor/textmate/vexor.tmLanguage.json"

echo "== cmake --install with DESTDIR and a prefix"
DESTDIR="$work/dest" cmake --install "$build" --prefix /opt/vexor >"$work/install.log"
for f in $expected; do
  [ -f "$work/dest/opt/vexor/$f" ] || fail "install lacks $f"
done
"$work/dest/opt/vexor/bin/vexor" -h | grep -q "Usage: vexor" || fail "the installed program does not run"
[ ! -e "$work/dest/opt/vexor/share/doc/vexor/examples/.gitignore" ] || fail "install copies .gitignore"

command -v dpkg-deb >/dev/null 2>&1 || { echo "package test: dpkg-deb not found, Debian package not checked"; exit 0; }
echo "== cpack -G DEB"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log") ||
  { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$work"/pkg/vexor_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no vexor_*.deb made"
dpkg-deb -c "$deb" >"$work/contents"
for f in $expected; do
  grep -q " \./usr/$f\$" "$work/contents" || fail "package lacks /usr/$f"
done
[ "$(dpkg-deb -f "$deb" Package)" = vexor ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0.6 ] || fail "package version"

echo "== dpkg -i and -r in a private root"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg="dpkg --root=$root --force-not-root --force-depends --force-script-chrootless"
$dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
for f in $expected; do
  [ -f "$root/usr/$f" ] || fail "dpkg -i did not place /usr/$f"
done
$dpkg -r vexor >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
left=$(find "$root/usr" -type f 2>/dev/null | head -n 5)
[ -z "$left" ] || fail "dpkg -r left files: $left"
echo "package test passed ($(basename "$deb"))"
